/*
 * Carries bound objects between Lua and the engine for the conversion templates. For a parameter,
 * MatchClass scores a Lua value, and ExtractClass repeats that score to choose between the
 * script's own object and a temporary built from the value. For a result, PushObjectPointer makes
 * a userdata that refers to an existing object, while BeginOwnedPush and FinishOwnedPush together
 * make one for a copy. The object pushers that return int answer how many values they left on the
 * stack, 0 after a reported failure.
 */
#include "script/convert.h"

#include "core/textconvert.h"

namespace raderero
{
namespace
{
bool IsNotUsable(int score)
{
    return score >= ScoreUnusable;
}
} // namespace

std::wstring LuaTextToWide(const char* text, size_t length)
{
    return bw::misc::AnsiToWide(std::string(text, length));
}

std::string WideToLuaText(const wchar_t* text, size_t length)
{
    return bw::misc::WideToAnsi(std::wstring(text, length));
}

namespace detail
{
// Returns false so that an Extract can end with this call when the number did not convert.
bool ReportNoInteger(CallContext& call, int index)
{
    call.host.ReportError("PM::ExtractParam: error - the number %.14g has no integer value.\n",
                          lua_tonumber(call.L, index));
    return false;
}

// Must run right after a successful push: the new userdata is expected on top of the stack. An
// owner index of 0 means there is nothing to keep alive.
void KeepOwner(CallContext& call)
{
    if (call.ownerIndex != 0)
        call.host.KeepAlive(call.L, -1, call.ownerIndex);
}

bool IsPartOfCallObject(const CallContext& call, const void* object, size_t size)
{
    if (!call.self || !call.self->object)
        return false;
    const uintptr_t base = reinterpret_cast<uintptr_t>(call.self->object);
    const uintptr_t part = reinterpret_cast<uintptr_t>(object);
    const size_t whole = call.self->cls->Hooks().size;
    // size <= whole is tested before whole - size, which would wrap around otherwise. With a whole
    // of 64 bytes and a part of 16, offset 48 passes and 49 does not.
    return part >= base && size <= whole && part - base <= whole - size;
}

int PushPart(CallContext& call, const ClassKey& key, const void* object, bool isConst)
{
    // The part gets the anchor of the record the call runs on, so a part of a container's element
    // is tied to that element.
    int pushed = PushObjectPointer(call.host, call.L, key, object, isConst, AnchorOf(call.record));
    if (pushed)
        KeepOwner(call);
    return pushed;
}
int RefuseForeignPart(CallContext& call, const ClassKey& key)
{
    call.host.ReportError("CreateCustomLuaVariable<ByPtr>: error - a %s is handed out only as a part of the "
                          "object a call runs on.\n",
                          DescribeClassType(call.host, key, false).c_str());
    return 0;
}
} // namespace detail

namespace
{
uint64_t g_ContainerChanges = 0;
} // namespace

uint64_t ContainerChanges()
{
    return g_ContainerChanges;
}

void NoteContainerChange()
{
    ++g_ContainerChanges;
}

bool AnchorIdentityHolds(const ElementAnchor& anchor)
{
    // An anchor without a live object has no identity to compare, so it passes.
    return !anchor.live || bw::misc::CLiveObject::IsLive(anchor.live, anchor.serial);
}

int PushLiveObject(CHost& host, lua_State* L, const ClassKey& key, const void* object, bool isConst,
                   const bw::misc::CLiveObject* live, uint64_t serial)
{
    if (!object)
    {
        lua_pushnil(L);
        return 1;
    }
    // A pointer to an object that is gone is no object: nothing is read from it.
    if (serial == 0 || !bw::misc::CLiveObject::IsLive(live, serial))
    {
        host.ReportError("CreateCustomLuaVariable<ByPtr>: error - the %s handed out no longer exists.\n",
                         DescribeClassType(host, key, false).c_str());
        return 0;
    }
    // No holding test and no container are given: only the identity, live with its serial, ties
    // the handle to the object.
    ElementAnchor anchor{nullptr, nullptr, object, nullptr, live, serial};
    return PushObjectPointer(host, L, key, object, isConst, &anchor);
}

int PushLiveObject(CHost& host, lua_State* L, const ClassKey& key, const void* object, bool isConst,
                   const bw::misc::CLiveObject* live)
{
    // A null object is not asked for a serial. The 0 passed instead never reaches the serial test,
    // because the other overload pushes nil for null first.
    return PushLiveObject(host, L, key, object, isConst, live,
                          object ? bw::misc::CLiveObject::SerialOf(live) : 0);
}

// Lower scores are better. The same class is exact and a convertible one a conversion. A const
// object for a parameter that takes no const skips both and can only serve to construct a
// temporary; without implicit that way is closed too.
int MatchClass(lua_State* L, int index, bool implicit, bool acceptConst, const ClassKey& key)
{
    CustomLuaVariable* record = ToRecord(L, index);
    if (record && (acceptConst || !record->isConst))
    {
        if (record->cls->GetTypeInfo().index == key.index)
            return ScoreExact;
        if (record->cls->IsConvertibleTo(key))
            return ScoreConversion;
    }
    if (!implicit)
        return ScoreUnusable;
    CHost* host = CHost::FromState(L);
    // A class the state does not declare matches nothing: its overloads are
    // listed with "unknown type" when nothing else fits, and the others
    // are still chosen among.
    i::GenericClass* cls = host->FindGenericClassByType(key);
    return cls && cls->CanConstructFrom(*host, L, index) ? ScoreConstruction : ScoreUnusable;
}

bool ExtractClass(CallContext& call, int index, bool acceptConst, bool implicit, bool nullable,
                  const ClassKey& key, void (*deleter)(void*), void*& object)
{
    lua_State* L = call.L;
    CHost& host = call.host;
    object = nullptr;
    if (nullable && lua_isnil(L, index))
        return true;
    // Scored again by the rules of the match, since the score tells which of the two ways below
    // applies.
    int score = MatchClass(L, index, implicit, acceptConst, key);
    if (IsNotUsable(score))
    {
        host.ReportError("PM::ExtractParam: panic - RAdeRero internal error: trying to extract an "
                         "unconvertable parameter!");
        return false;
    }
    if (score == ScoreConstruction)
    {
        i::GenericClass* cls = host.FindGenericClassByType(key);
        if (!cls)
        {
            host.ReportError("PM::ExtractParam: panic - can't find generic class for '%s'.",
                             ReadableTypeName(*key.info).c_str());
            return false;
        }
        void* built = cls->ConstructObjectFrom(call, index);
        if (!built)
            return false;
        // The count is read before the built object is added, so it does not include that object.
        call.NoteTemporary(index, host.GetTemporaryCount());
        // From here on the host has the object together with its deleter; the caller gets a bare
        // pointer and must not delete it.
        host.AddTemporary(built, deleter);
        object = built;
        return true;
    }
    CustomLuaVariable* record = ToRecord(L, index);
    if (!record)
    {
        host.ReportError("PM::ExtractParam: panic - CPP object is not a userdata!\n");
        return false;
    }
    object = record->cls->ConvertPointer(host, key, record->object);
    // The engine may change a container it gets to change.
    if (!acceptConst && record->cls->IsContainer())
        NoteContainerChange();
    // An object that is gone is no nil: the call would take it for none.
    if (!object && (!nullable || record->anchor == AnchorGone))
    {
        host.ReportError("PM::ExtractParam: error - the object of a %s %s.\n",
                         record->cls->m_FullName.c_str(), NullObjectText(*record));
        return false;
    }
    return true;
}

int PushObjectPointer(CHost& host, lua_State* L, const ClassKey& key, const void* object, bool isConst,
                      const ElementAnchor* anchor)
{
    if (!object)
    {
        lua_pushnil(L);
        return 1;
    }
    i::GenericClass* cls = host.FindGenericClassByType(key);
    if (!cls)
    {
        host.ReportError("CreateCustomLuaVariable<ByPtr> can't find GenericClass for %s!\n",
                         ReadableTypeName(*key.info).c_str());
        return 0;
    }
    const i::ObjectHooks& hooks = cls->Hooks();
    // The const is not lost: it moves into the record's isConst, which MatchClass reads.
    void* p = const_cast<void*>(object);
    // A counted object is held while the script holds it, also one that no
    // one counts yet: the engine could free it under the script otherwise.
    bool counted = hooks.IsCounted();
    // Room is checked before the userdata exists, so a refusal leaves no half-filled record on the
    // stack.
    if (counted && !RoomForReference(host, L, p, hooks.refCount, hooks.refLimit))
    {
        host.ReportError("CreateCustomLuaVariable<ByPtr>: error - the reference count of a %s is full.\n",
                         cls->m_FullName.c_str());
        return 0;
    }
    CustomLuaVariable* record = cls->CreateUserdata(host, L, anchor);
    record->object = p;
    record->owned = 0;
    record->isConst = isConst ? 1 : 0;
    if (counted)
    {
        // held is set only once the reference is taken, so it never stands for one that is not
        // there.
        hooks.addRef(p);
        record->held = 1;
    }
    return 1;
}

// First half of pushing a copy. PushCopy builds its object only after this succeeds, so an
// undeclared class fails with no copy to clean up. The returned record has no object of the
// caller's until FinishOwnedPush.
CustomLuaVariable* BeginOwnedPush(CHost& host, lua_State* L, const ClassKey& key,
                                  const CustomLuaVariable* owner)
{
    i::GenericClass* cls = host.FindGenericClassByType(key);
    if (!cls)
    {
        host.ReportError("CreateCustomLuaVariable<ByVal> can't find GenericClass for %s!\n",
                         ReadableTypeName(*key.info).c_str());
        return nullptr;
    }
    return cls->CreateUserdata(host, L, cls->KeepsOwner() ? AnchorOf(owner) : nullptr);
}

bool RoomForReference(CHost& host, lua_State* L, const void* object, unsigned (*count)(const void*),
                      unsigned limit)
{
    // Collecting once the count is this close to its limit leaves room for
    // the engine's own references too.
    const unsigned Margin = 16;
    // With a limit of 1000, a count of 983 passes at once and 984 starts a collection. Afterwards
    // the margin no longer matters: 999 is still accepted and 1000 is refused.
    if (count(object) + Margin < limit)
        return true;
    host.CollectGarbage(L);
    return count(object) < limit;
}

void FinishOwnedPush(CustomLuaVariable* record, void* object, bool isConst)
{
    record->object = object;
    record->isConst = isConst ? 1 : 0;
    // A copy may be of a counted class too; held is set only when Hold answers yes.
    if (record->cls->Hooks().Hold(object))
        record->held = 1;
}

bool IsClassDeclared(CHost& host, const ClassKey& key)
{
    return host.FindGenericClassByType(key) != nullptr;
}

void PushText(lua_State* L, const char* text, size_t length)
{
    lua_pushlstring(L, text, length);
}

void PushWideText(lua_State* L, const wchar_t* text, size_t length)
{
    std::string narrow = WideToLuaText(text, length);
    // The explicit length keeps zeros inside the text, and Lua copies the bytes before narrow is
    // destroyed.
    lua_pushlstring(L, narrow.data(), narrow.size());
}
} // namespace raderero
