// The files of a document refused at reading (a profile list that fails its
// check, options that do not parse) are kept beside it under names that say
// so, where no later save replaces them: the document "saves.xml" becomes
// "saves.xml.refused" and its companion "saves.xml.crc" becomes
// "saves.xml.refused.crc". When a name of that set is taken (an earlier
// refusal), the set "saves.xml.refused-2", "saves.xml.refused-2.crc" is
// taken, and so on.
#pragma once

#include <string>
#include <vector>

namespace game
{
enum class KeepBy
{
    Moving, // the files leave their names (the document is read no more)
    Copying // the files stay as they are (the document is read, in part)
};

// names: the document's file name, then its companions' (each the document's
// name and an ending); missing files are passed over. Logs where each file
// went. A copy is made once: a set that holds the same document already is
// taken as it is. The full path of the first file kept, in the system's form (for the
// player); empty when a file could not be kept (logged) or there was none.
std::wstring KeepRefusedFiles(const std::wstring& folder, const std::vector<std::wstring>& names, KeepBy how);
} // namespace game
