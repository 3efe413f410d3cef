// Loading a control's module by file name. Windows modules cannot be loaded
// on this platform: the only modules are those a component registered in this
// process under a file name, with its exported functions. LoadLibraryW counts
// loads; the module is unloaded when FreeLibrary has balanced them.
#pragma once

#include "platform/win32/wintypes.h"

#include <cstddef>

typedef struct HMODULE__* HMODULE;
typedef void (*FARPROC)();

struct ModuleExport
{
    const char* name;
    FARPROC function;
};

// The name is matched against the last component of a path without regard to
// ASCII case. Registering a name again replaces its exports.
void RegisterInProcessModule(const wchar_t* fileName, const ModuleExport* exports, size_t count);
void UnregisterInProcessModule(const wchar_t* fileName);

// Null when no module of that name was registered.
HMODULE LoadLibraryW(const wchar_t* path);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// Loads not yet freed (0 when not loaded).
int GetModuleLoadCount(const wchar_t* fileName);
