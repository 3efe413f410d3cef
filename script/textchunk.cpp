#include "script/textchunk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Lua raises errors with longjmp: no object with a destructor lives across a
// Lua call here.
namespace raderero
{
namespace
{
// Pushes the chunk (LUA_ERRFILE with a message when the file cannot be read).
int LoadTextFile(lua_State* L, const char* path)
{
    FILE* file = path ? std::fopen(path, "rb") : stdin;
    if (!file)
    {
        lua_pushfstring(L, "cannot open %s: %s", path, std::strerror(errno));
        return LUA_ERRFILE;
    }
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    char block[4096];
    size_t n;
    bool first = true;
    while ((n = std::fread(block, 1, sizeof(block), file)) > 0)
    {
        const char* from = block;
        // A first line starting with '#' (a shell's "#!") is skipped; its
        // line break stays so that line numbers hold.
        if (first && block[0] == '#')
        {
            const char* end = static_cast<const char*>(std::memchr(block, '\n', n));
            from = end ? end : block + n;
        }
        first = false;
        luaL_addlstring(&buffer, from, n - static_cast<size_t>(from - block));
    }
    bool failed = std::ferror(file) != 0;
    if (file != stdin)
        std::fclose(file);
    luaL_pushresult(&buffer);
    if (failed)
    {
        lua_pop(L, 1);
        lua_pushfstring(L, "cannot read %s", path ? path : "stdin");
        return LUA_ERRFILE;
    }
    lua_pushfstring(L, path ? "@%s" : "=stdin", path);
    size_t size = 0;
    const char* text = lua_tolstring(L, -2, &size);
    int status = LoadTextBuffer(L, text, size, lua_tostring(L, -1));
    lua_replace(L, -3); // the chunk or the message over the text
    lua_pop(L, 1);      // the chunk name
    return status;
}

int LoadResult(lua_State* L, int status)
{
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int LoadString(lua_State* L)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* name = luaL_optstring(L, 2, text);
    return LoadResult(L, LoadTextBuffer(L, text, size, name));
}

int LoadFile(lua_State* L)
{
    return LoadResult(L, LoadTextFile(L, luaL_optstring(L, 1, nullptr)));
}

int DoFile(lua_State* L)
{
    const char* path = luaL_optstring(L, 1, nullptr);
    int top = lua_gettop(L);
    if (LoadTextFile(L, path) != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - top;
}

// load(reader [, name]): the pieces the reader gives, joined, as one text.
int Load(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (;;)
    {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1))
        {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1))
        {
            lua_pop(L, 1);
            luaL_pushresult(&buffer);
            lua_pushnil(L);
            lua_pushliteral(L, "reader function must return a string");
            return 2;
        }
        size_t n = lua_objlen(L, -1);
        if (n == 0)
        {
            lua_pop(L, 1);
            break;
        }
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    return LoadResult(L, LoadTextBuffer(L, text, size, name));
}
// The Lua-file searcher of require: package.path's templates with the
// module name (dots as folders) in place of '?', the first readable file
// loaded as text.
int SearchLuaFile(lua_State* L)
{
    const char* name = luaL_gsub(L, luaL_checkstring(L, 1), ".", "/");
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "path");
    const char* path = lua_tostring(L, -1);
    if (!path)
        return luaL_error(L, "'package.path' must be a string");
    lua_pushliteral(L, ""); // what was tried
    while (*path)
    {
        const char* end = std::strchr(path, ';');
        size_t length = end ? static_cast<size_t>(end - path) : std::strlen(path);
        lua_pushlstring(L, path, length);
        path += length + (end ? 1 : 0);
        if (length == 0)
        {
            lua_pop(L, 1);
            continue;
        }
        const char* file = luaL_gsub(L, lua_tostring(L, -1), "?", name);
        lua_remove(L, -2); // the template
        if (FILE* probe = std::fopen(file, "r"))
        {
            std::fclose(probe);
            if (LoadTextFile(L, file) != 0)
                return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1),
                                  file, lua_tostring(L, -1));
            return 1;
        }
        lua_pushfstring(L, "\n\tno file '%s'", file);
        lua_remove(L, -2); // the file name
        lua_concat(L, 2);
    }
    return 1; // the files tried
}
} // namespace

int LoadTextBuffer(lua_State* L, const char* data, size_t size, const char* chunkName)
{
    if (size > 0 && data[0] == LUA_SIGNATURE[0])
    {
        lua_pushfstring(L, "%s: precompiled chunks are refused, scripts load as text only",
                        chunkName ? chunkName : "?");
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, data, size, chunkName);
}

void InstallTextOnlyLoaders(lua_State* L)
{
    const luaL_Reg loaders[] = {
        {"loadstring", &LoadString}, {"loadfile", &LoadFile}, {"dofile", &DoFile}, {"load", &Load}};
    for (const luaL_Reg& loader : loaders)
    {
        lua_pushcfunction(L, loader.func);
        lua_setglobal(L, loader.name);
    }
    // require's searcher of Lua files is the second of package.loaders.
    lua_getglobal(L, "package");
    if (lua_istable(L, -1))
    {
        lua_getfield(L, -1, "loaders");
        if (lua_istable(L, -1) && lua_objlen(L, -1) >= 2)
        {
            lua_pushcfunction(L, &SearchLuaFile);
            lua_rawseti(L, -2, 2);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}
} // namespace raderero
