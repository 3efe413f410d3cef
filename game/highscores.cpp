/*
 * Keeps the score list sorted from best to worst and reports the row a new score took. Clear fills
 * the list with ten zero records under the default name, and it has to run first: AddRecord enters
 * a score only by updating a record or by displacing a lower one, so an empty list accepts
 * nothing.
 */
#include "game/highscores.h"

#include "core/fsutils.h"
#include "core/settings.h"
#include "core/stringtable.h"
#include "core/textconvert.h"
#include "game/constants.h"
#include "game/profiles.h"

#include <algorithm>

namespace game
{
CRecordTable* CRecordTable::Instance()
{
    static CRecordTable* table = new CRecordTable(GetConstantsSettings()); // never destroyed
    return table;
}

CRecordTable::CRecordTable(const bw::core::CSettingsGroup& constants) : m_LastPosition(-1)
{
    const bw::core::CSettingsGroup* window = constants.GetChildRef("records_window");
    if (!window)
        return;
    const std::wstring name = bw::misc::CStringTable::Instance()->FormatByStringsID(
        bw::misc::Utf8ToWide(window->GetValue("def_player_name")));
    m_DefaultName = name.empty() ? L"Player" : name;
}

void CRecordTable::SetFolder(const std::wstring& folder)
{
    m_Folder = folder;
    if (!bw::core::IsPathExists(folder))
        bw::core::CreateDirectoryTree(folder);
}

void CRecordTable::Clear()
{
    m_Records.assign(Size, RecordInfo{m_DefaultName, 0, std::wstring()});
    m_LastPosition = -1;
}

int CRecordTable::PositionOf(const RecordInfo& entry) const
{
    int position = 1;
    for (const RecordInfo& record : m_Records)
    {
        // Compared by address, since two records may hold equal values.
        if (&record == &entry)
            return position;
        ++position;
    }
    return -1;
}

int CRecordTable::AddRecord(const CProfile& profile, int score)
{
    const std::wstring& key = profile.GetGameGUID();
    // A profile's record that the new score equals or beats is raised in place instead of adding a
    // second row.
    for (RecordInfo& record : m_Records)
        if (record.gameGuid == key && record.Score <= score)
        {
            record.Score = score;
            record.Name = profile.GetName();
            // The list's nodes stay where they are: the entry is found again.
            m_Records.sort([](const RecordInfo& a, const RecordInfo& b) { return a.Score > b.Score; });
            return m_LastPosition = PositionOf(record);
        }
    // The comparison is strict, so a tie goes below the older entries: 40 entered into 50, 40, 10
    // takes row 3. In a full table, a score equal to the last one is not entered.
    const auto lower = std::find_if(m_Records.begin(), m_Records.end(),
                                    [score](const RecordInfo& r) { return r.Score < score; });
    if (lower == m_Records.end())
        return -1;
    const int position = static_cast<int>(std::distance(m_Records.begin(), lower)) + 1;
    m_Records.insert(lower, RecordInfo{profile.GetName(), score, key});
    // Drops the lowest record; the new one stays, as it was inserted above an existing row.
    if (m_Records.size() > Size)
        m_Records.resize(Size);
    return m_LastPosition = position;
}
} // namespace game
