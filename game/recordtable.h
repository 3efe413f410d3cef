// The high-score table: start-up gives it the saves folder; its load step
// reads nothing.
#pragma once

#include <string>

namespace game
{
class CRecordTable
{
public:
    // Created on first use, kept until the process ends.
    static CRecordTable* Instance();

    void SetFolder(const std::wstring& folder) { m_Folder = folder; }
    const std::wstring& GetFolder() const { return m_Folder; }
    void Load() {}

private:
    CRecordTable() = default;

    std::wstring m_Folder;
};
} // namespace game
