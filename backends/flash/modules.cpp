/*
 * Keeps a table of in-process modules and answers the Windows loading calls from it. Registration
 * files a module's exports under its lower-cased file name; LoadLibraryW finds that record, counts
 * the load and returns the record's own address as the handle. GetProcAddress searches the
 * exports, and FreeLibrary lowers the count. One mutex guards the table and its records.
 */
#include "backends/flash/modules.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct HMODULE__
{
    std::vector<ModuleExport> exports;
    int loads = 0;
    // False once unregistered while loads remain: the record survives for its handles but cannot
    // be loaded again.
    bool registered = true;
};

namespace
{
struct ModuleTable
{
    std::mutex lock;
    // Held by pointer, so a handle keeps its address until its entry is erased.
    std::map<std::wstring, std::unique_ptr<HMODULE__>> modules;
};

ModuleTable& Table()
{
    static ModuleTable table;
    return table;
}

// The last path component, ASCII letters in lower case.
std::wstring Key(const wchar_t* path)
{
    // For example, "C:\\Bin\\Flash.OCX" and "flash.ocx" both give "flash.ocx".
    std::wstring name(path ? path : L"");
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    for (wchar_t& c : name)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return name;
}

// The caller must hold table.lock.
HMODULE Find(ModuleTable& table, const wchar_t* path)
{
    std::map<std::wstring, std::unique_ptr<HMODULE__>>::iterator it = table.modules.find(Key(path));
    return it == table.modules.end() ? nullptr : it->second.get();
}
} // namespace

void RegisterInProcessModule(const wchar_t* fileName, const ModuleExport* exports, size_t count)
{
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.lock);
    std::unique_ptr<HMODULE__>& module = table.modules[Key(fileName)];
    // An existing record is reused, so handles already given out see the new exports and the load
    // count is kept.
    if (!module)
        module.reset(new HMODULE__);
    // The entries are copied but their name pointers are not duplicated: the strings must outlive
    // the registration.
    module->exports.assign(exports, exports + count);
    module->registered = true;
}

void UnregisterInProcessModule(const wchar_t* fileName)
{
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.lock);
    HMODULE module = Find(table, fileName);
    if (!module)
        return;
    // Handles still held stay valid, without exports.
    module->exports.clear();
    module->registered = false;
    // Erasing destroys the record, so it is done only when no load is outstanding.
    if (module->loads == 0)
        table.modules.erase(Key(fileName));
}

HMODULE LoadLibraryW(const wchar_t* path)
{
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.lock);
    HMODULE module = Find(table, path);
    if (!module || !module->registered)
        return nullptr;
    ++module->loads;
    return module;
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.lock);
    for (const ModuleExport& e : module->exports)
        if (std::strcmp(e.name, name) == 0)
            return e.function;
    return nullptr;
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module)
        return FALSE;
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.lock);
    // Refuses an unbalanced call, so the count cannot go below zero.
    if (module->loads <= 0)
        return FALSE;
    --module->loads;
    return TRUE;
}

int GetModuleLoadCount(const wchar_t* fileName)
{
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.lock);
    HMODULE module = Find(table, fileName);
    return module ? module->loads : 0;
}
