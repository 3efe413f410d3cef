#include "tests/graphics/datafolder.h"

#include <filesystem>

#include "core/log.h"

namespace bwtest
{
namespace
{
std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}
} // namespace

DataFolder::DataFolder() : m_Previous(std::filesystem::current_path().string())
{
    std::filesystem::current_path(m_Dir.Path());
    bw::diag::CLog::GetInstance()->Open(Widen(m_Dir.File("log.bwlog")).c_str());
}

DataFolder::~DataFolder()
{
    bw::diag::CLog::GetInstance()->Close();
    std::filesystem::current_path(m_Previous);
}

void DataFolder::Write(const std::string& relative, const std::string& bytes) const
{
    const std::filesystem::path path = m_Dir.File(relative);
    std::filesystem::create_directories(path.parent_path());
    WriteFile(path.string(), bytes);
}

void DataFolder::Picture(const std::string& relative, const bw::tools::Canvas& canvas) const
{
    const std::filesystem::path path = m_Dir.File(relative);
    std::filesystem::create_directories(path.parent_path());
    bw::tools::WritePng(path.string(), canvas);
}

void DataFolder::Picture(const std::string& relative, int width, int height, bw::tools::Rgba colour) const
{
    Picture(relative, bw::tools::Canvas(width, height, colour));
}

std::string DataFolder::LogText() const
{
    bw::diag::CLog::GetInstance()->Flush();
    return ReadFile(m_Dir.File("log.bwlog"));
}
} // namespace bwtest
