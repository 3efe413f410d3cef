// The globals every host registers to inspect and re-type bound objects.
#include "script/genericclass.h"
#include "script/host.h"

#include <string>

namespace raderero
{
namespace
{
const size_t TypeTextLimit = 4096;

// The Lua type name, or the class of a bound object.
std::string TypeOf(lua_State* L, int index)
{
    int type = lua_type(L, index);
    if (type == LUA_TLIGHTUSERDATA)
        return "raw pointer";
    if (CustomLuaVariable* record = ToRecord(L, index))
        return record->cls->m_FullName.c_str();
    return lua_typename(L, type);
}

int GetType(CHost&, lua_State* L)
{
    int top = lua_gettop(L);
    lua_pushstring(L, top == 0 ? "nil" : TypeOf(L, top).c_str());
    return 1;
}

int GetTypeEx(CHost&, lua_State* L)
{
    int top = lua_gettop(L);
    std::string text = top == 0 ? "nil" : TypeOf(L, top);
    if (CustomLuaVariable* record = top ? ToRecord(L, top) : nullptr)
    {
        if (record->isConst)
            text += " const";
        if (record->owned)
            text += " owned";
    }
    text.resize(text.size() < TypeTextLimit ? text.size() : TypeTextLimit - 1);
    lua_pushstring(L, text.c_str());
    return 1;
}

int GetRttiType(CHost&, lua_State* L)
{
    int top = lua_gettop(L);
    CustomLuaVariable* record = top ? ToRecord(L, top) : nullptr;
    std::string text = top == 0 ? "nil"
                       : record ? ReadableTypeName(*record->cls->GetTypeInfo().info)
                                : TypeOf(L, top);
    lua_pushstring(L, text.c_str());
    return 1;
}

int MakeConst(CHost&, lua_State* L)
{
    int top = lua_gettop(L);
    if (top == 0)
    {
        lua_pushnil(L);
        return 1;
    }
    if (CustomLuaVariable* record = ToRecord(L, 1))
        record->isConst = top < 2 ? 1 : (lua_toboolean(L, 2) ? 1 : 0);
    lua_pushvalue(L, 1);
    return 1;
}

// The target class named by argument 2: a full name, or a class table's tag.
bool TargetName(lua_State* L, std::string& name)
{
    int type = lua_type(L, 2);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
    {
        lua_pushvalue(L, 2);
        name = lua_tostring(L, -1);
        lua_pop(L, 1);
        return true;
    }
    if (type == LUA_TTABLE)
    {
        lua_pushstring(L, "__RADERERO_LUANAMESPACEDESCRIPTIONTAG");
        lua_rawget(L, 2);
        bool found = lua_type(L, -1) == LUA_TSTRING;
        if (found)
            name = lua_tostring(L, -1);
        lua_pop(L, 1);
        return found;
    }
    return false;
}

// A new userdata that refers to an object another one already shows; it owns
// nothing, keeps the original alive and checks what the original checks (a
// live object's identity, an element's container): the object goes for both.
void PushView(CHost& host, lua_State* L, i::GenericClass* target, void* object, bool isConst, bool hold,
              const CustomLuaVariable* original)
{
    CustomLuaVariable* record = target->CreateUserdata(host, L, AnchorOf(original));
    record->object = object;
    record->owned = 0;
    record->isConst = isConst ? 1 : 0;
    const i::ObjectHooks& hooks = target->Hooks();
    if (hold && object && hooks.Hold(object))
        record->held = 1;
    host.KeepAlive(L, -1, 1);
}

int Cast(CHost& host, lua_State* L)
{
    CustomLuaVariable* record = lua_gettop(L) >= 2 ? ToRecord(L, 1) : nullptr;
    if (!record)
    {
        host.ReportError("LuaCast: missings parameters");
        return 0;
    }
    std::string name;
    if (!TargetName(L, name))
    {
        host.ReportError("LuaCast: can't retreive target type name");
        return 0;
    }
    i::GenericClass* target = host.FindGenericClassByName(CompactString(name));
    if (!target)
    {
        host.ReportError("LuaCast: can't target generic class for %s", name.c_str());
        return 0;
    }
    void* object = record->cls->CastPointer(host, target->GetTypeInfo(), record->object);
    if (!object)
    {
        lua_pushnil(L);
        return 1;
    }
    PushView(host, L, target, object, record->isConst, true, record);
    return 1;
}

int CastUnsafe(CHost& host, lua_State* L)
{
    bool light = lua_type(L, 1) == LUA_TLIGHTUSERDATA;
    CustomLuaVariable* record = ToRecord(L, 1);
    if (lua_gettop(L) < 2 || (!light && !record))
    {
        host.ReportError("LuaCastUnsafe: missings parameters");
        return 0;
    }
    std::string name;
    if (!TargetName(L, name))
    {
        host.ReportError("LuaCastUnsafe: can't retreive target type name");
        return 0;
    }
    i::GenericClass* target = host.FindGenericClassByName(CompactString(name));
    if (!target)
    {
        lua_pushnil(L);
        return 1;
    }
    // A raw address: the script vouches for what lies there.
    if (light)
    {
        PushView(host, L, target, lua_touserdata(L, 1), false, false, nullptr);
        return 1;
    }
    // An object goes up to a base, or down to a class derived from its own
    // without a run-time check; any other class is refused.
    void* object = record->cls->IsConvertibleTo(target->GetTypeInfo())
                       ? record->cls->ConvertPointer(host, target->GetTypeInfo(), record->object)
                       : record->cls->CastDown(host, target->GetTypeInfo(), record->object, false);
    if (!object)
    {
        if (record->object)
            host.ReportError("LuaCastUnsafe: can't cast a %s to %s: it derives not from it.\n",
                             record->cls->m_FullName.c_str(), target->m_FullName.c_str());
        else
            lua_pushnil(L);
        return record->object ? 0 : 1;
    }
    PushView(host, L, target, object, record->isConst, false, record);
    return 1;
}
} // namespace

void CHost::RegisterBuiltins()
{
    lua_register(m_State, "__get_rtti_type", &Entry<&GetRttiType>);
    lua_register(m_State, "__get_type", &Entry<&GetType>);
    lua_register(m_State, "__get_typeex", &Entry<&GetTypeEx>);
    lua_register(m_State, "__cast_unsafe", &Entry<&CastUnsafe>);
    lua_register(m_State, "__const", &Entry<&MakeConst>);
    lua_register(m_State, "__cast", &Entry<&Cast>);
}
} // namespace raderero
