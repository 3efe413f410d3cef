// Scripts load as text only: Lua 5.1 also loads precompiled chunks, whose
// bytecode is not checked and can corrupt memory when it comes from data.
#pragma once

#include <lua.hpp>

#include <cstddef>

namespace raderero
{
// luaL_loadbuffer for source text: a chunk that starts with the bytecode
// signature is refused (LUA_ERRSYNTAX, the message on the stack).
int LoadTextBuffer(lua_State* L, const char* data, size_t size, const char* chunkName);

// Replaces the base library's loadstring, loadfile, dofile and load, and
// require's searcher of Lua files, with forms that load text only.
void InstallTextOnlyLoaders(lua_State* L);
} // namespace raderero
