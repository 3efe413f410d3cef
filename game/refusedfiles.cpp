#include "game/refusedfiles.h"

#include "core/atomicfile.h"
#include "core/fsutils.h"
#include "core/log.h"
#include "core/textconvert.h"

#include <cstdio>

namespace game
{
namespace
{
const char* const Channel = "game";
// Sets of kept files tried before giving up.
const int MaxKeptSets = 1000;

// The kept name of one file of the set: the document's name, ".refused", the
// set's number from 2 on, then the file's ending.
std::wstring KeptName(const std::wstring& document, const std::wstring& name, int set)
{
    std::wstring kept = document + L".refused";
    if (set > 1)
        kept += L"-" + std::to_wstring(set);
    return kept + name.substr(document.size());
}

bool SetIsFree(const std::wstring& folder, const std::vector<std::wstring>& names, int set)
{
    for (const std::wstring& name : names)
        if (bw::core::IsPathExists(bw::core::AppendPath(folder, KeptName(names.front(), name, set))))
            return false;
    return true;
}

int FreeSet(const std::wstring& folder, const std::vector<std::wstring>& names)
{
    for (int set = 1; set <= MaxKeptSets; ++set)
        if (SetIsFree(folder, names, set))
            return set;
    return 0;
}

bool ReadBytes(const std::wstring& path, std::string& bytes)
{
    bw::core::FilePtr file(bw::core::OpenFileW(path, "rb"));
    if (!file)
        return false;
    bytes.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, n);
    return !std::ferror(file.get());
}

bool CopyFile(const std::wstring& from, const std::wstring& to)
{
    std::string bytes;
    bw::core::CAtomicFile copy;
    return ReadBytes(from, bytes) && copy.Save(bw::core::ToSystemPath(to), bytes.data(), bytes.size());
}

// The set that holds a copy of the document already (a document read again
// before a save replaced it), or 0.
int SetHolding(const std::wstring& folder, const std::vector<std::wstring>& names)
{
    std::string document;
    if (!ReadBytes(bw::core::AppendPath(folder, names.front()), document))
        return 0;
    std::string kept;
    for (int set = 1; set <= MaxKeptSets && !SetIsFree(folder, names, set); ++set)
        if (ReadBytes(bw::core::AppendPath(folder, KeptName(names.front(), names.front(), set)), kept) &&
            kept == document)
            return set;
    return 0;
}

bool Keep(const std::wstring& from, const std::wstring& to, KeepBy how)
{
    return how == KeepBy::Moving ? bw::core::MoveFileNoReplace(from, to) : CopyFile(from, to);
}
} // namespace

std::wstring KeepRefusedFiles(const std::wstring& folder, const std::vector<std::wstring>& names, KeepBy how)
{
    bw::diag::CLog* log = bw::diag::CLog::GetInstance();
    if (how == KeepBy::Copying && !names.empty())
        if (const int held = SetHolding(folder, names))
            return bw::core::DisplayPath(
                bw::core::AppendPath(folder, KeptName(names.front(), names.front(), held)));
    const int set = names.empty() ? 0 : FreeSet(folder, names);
    if (set == 0)
    {
        log->WriteW(
            Channel, bw::diag::LogError, L"Cannot keep the refused \"%ls\": no free name beside it",
            names.empty() ? L"" : bw::core::DisplayPath(bw::core::AppendPath(folder, names.front())).c_str());
        return std::wstring();
    }
    std::wstring first;
    for (const std::wstring& name : names)
    {
        const std::wstring from = bw::core::AppendPath(folder, name);
        if (!bw::core::IsPathExists(from))
            continue;
        const std::wstring to = bw::core::AppendPath(folder, KeptName(names.front(), name, set));
        if (!Keep(from, to, how))
        {
            log->WriteW(Channel, bw::diag::LogError, L"Cannot keep the refused \"%ls\" as \"%ls\"",
                        bw::core::DisplayPath(from).c_str(), bw::core::DisplayPath(to).c_str());
            return std::wstring();
        }
        log->WriteW(Channel, bw::diag::LogWarning, L"The refused \"%ls\" is kept as \"%ls\"",
                    bw::core::DisplayPath(from).c_str(), bw::core::DisplayPath(to).c_str());
        if (first.empty())
            first = bw::core::DisplayPath(to);
    }
    return first;
}
} // namespace game
