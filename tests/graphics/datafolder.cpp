/*
 * Both Picture overloads end in Write, which makes the parent folders first because opening a file
 * does not create them.
 */
#include "tests/graphics/datafolder.h"

#include <filesystem>

namespace bwtest
{
void DataFolder::Write(const std::string& relative, const std::string& bytes) const
{
    // A name such as "a/b/c.png" needs both a and a/b; existing folders are no error here.
    const std::filesystem::path path = m_Dir.File(relative);
    std::filesystem::create_directories(path.parent_path());
    WriteFile(path.string(), bytes);
}

void DataFolder::Picture(const std::string& relative, const bw::tools::Canvas& canvas) const
{
    Write(relative, bw::tools::EncodePng(canvas));
}

void DataFolder::Picture(const std::string& relative, int width, int height, bw::tools::Rgba colour) const
{
    Picture(relative, bw::tools::Canvas(width, height, colour));
}
} // namespace bwtest
