// The table of the ten best scores, each tied to the game GUID of the profile
// that made it. Held in memory for as long as the program runs.
#pragma once

#include "core/liveobject.h"

#include <list>
#include <string>

namespace bw
{
namespace core
{
class CSettingsGroup;
}
} // namespace bw

namespace game
{
class CProfile;

// A record is known by its identity (a live object), as scripts hold it.
struct RecordInfo : public bw::misc::CLiveObject
{
    RecordInfo() = default;
    RecordInfo(const std::wstring& name, int score, const std::wstring& guid)
        : Name(name), Score(score), gameGuid(guid)
    {
    }

    std::wstring Name;
    int Score = 0;
    std::wstring gameGuid;
};

class CRecordTable
{
public:
    static const size_t Size = 10;
    typedef std::list<RecordInfo> Records;

    // Over the application's "Constants"; lives until the process ends.
    static CRecordTable* Instance();

    // The default name from constants' "records_window".
    explicit CRecordTable(const bw::core::CSettingsGroup& constants);

    // Creates the folder with its parents when it is missing.
    void SetFolder(const std::wstring& folder);
    void Clear();
    // The 1-based row where the score was stored, or -1 when it was not
    // entered.
    int AddRecord(const CProfile& profile, int score);
    const Records& GetRecords() const { return m_Records; }
    int GetLastRecordPos() const { return m_LastPosition; }
    // The table is not kept on disk: start-up's load step and Save do nothing.
    void Load() {}
    void Save() {}

    const std::wstring& GetDefaultPlayerName() const { return m_DefaultName; }

private:
    // The 1-based row of an entry of the list.
    int PositionOf(const RecordInfo& entry) const;

    int m_LastPosition;
    Records m_Records;
    std::wstring m_Folder;
    std::wstring m_DefaultName;
};
} // namespace game
