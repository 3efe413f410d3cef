/*
 * Ties temporary folders and the current folder to the life of an object, and builds and reads
 * fixture bytes. WorkingDir's destructor body runs before TempDir's, so the folder is left before
 * it is removed.
 */
#include "tests/support/testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bwtest
{
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "bwtest-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
}

WorkingDir::WorkingDir() : m_Previous(std::filesystem::current_path().string())
{
    std::filesystem::current_path(Path());
}

WorkingDir::~WorkingDir()
{
    // With an error code the call does not throw, which would end the process in a destructor.
    std::error_code ec;
    std::filesystem::current_path(m_Previous, ec);
}

std::string SourceDir()
{
    const char* dir = std::getenv("BW_SOURCE_DIR");
    return dir ? dir : ".";
}

std::wstring Wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string U32(uint32_t value)
{
    // Lowest byte first: 0x01020304 becomes 04 03 02 01.
    std::string bytes(4, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}
} // namespace bwtest
