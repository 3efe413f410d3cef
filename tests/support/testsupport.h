// Helpers shared by the test binaries.
#pragma once

#include <cstdint>
#include <string>

namespace bwtest
{
// A fresh, empty folder removed again (with its contents) when the object dies.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_Path; }
    // Path of a file inside the folder.
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// A fresh folder that is the current folder while it lives, as the game runs
// in its data folder; the folder of before is current again when it dies.
class WorkingDir : public TempDir
{
public:
    WorkingDir();
    ~WorkingDir();

private:
    std::string m_Previous;
};

// The source tree's root (BW_SOURCE_DIR, set by CTest).
std::string SourceDir();

// The wide form of an ASCII text (temporary paths for the wide-path calls).
std::wstring Wide(const std::string& ascii);

// Whole-file helpers for fixtures.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// The four little-endian bytes of value (fixture file images).
std::string U32(uint32_t value);
} // namespace bwtest
