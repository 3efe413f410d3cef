/*
 * Turns a class's declarations into what Lua works with: a metatable, look-up tables of names and
 * the userdata records of its objects. Declarations are gathered first; Seal sorts them,
 * BuildConversionTable records the ways to base classes, and the metatable is built when it is
 * first asked for. Reading a name then goes through IndexEntry, which answers methods already read
 * from the object's environment and sends the rest to the look-up entries. Adapters, walked from
 * class to class, lead to a member's owner or a cast's target. A record whose object was dropped
 * holds null from then on.
 */
#include "script/genericclass.h"

#include "script/dispatch.h"
#include "script/entryslots.h"
#include "script/host.h"
#include "script/metaguard.h"

#include <algorithm>
#include <cstring>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

namespace raderero
{
namespace i
{
// The position is the operator number: BuildMetatable takes the metamethod's name from here and
// hands the same number to the proxy as its upvalue, so a changed order would tie operators to the
// wrong metamethods.
const char* const OperatorNames[OperatorCount] = {"__add", "__sub",      "__mul",    "__div",
                                                  "__mod", "__unm",      "__eq",     "__lt",
                                                  "__le",  "__tostring", "__concat", "__call"};

namespace
{
// Base classes are looked up at most this deep (adapters may form cycles).
const int MaxAdapterDepth = 16;

// Lets go of the record's object: releases what it holds, deletes what it
// owns; the record's object is null afterwards.
void DropObject(CustomLuaVariable* record)
{
    const ObjectHooks& hooks = record->cls->Hooks();
    void* object = record->object;
    // Cleared before the hooks run: a destructor that finds its way back to this record meets a
    // null object, and a later collection skips the record instead of dropping the object twice.
    record->object = nullptr;
    try
    {
        if (record->held)
            hooks.release(object);
        // A counted object is deleted only once nobody counts it.
        else if (record->owned && hooks.destroy && (!hooks.IsCounted() || hooks.refCount(object) == 0))
            hooks.destroy(object);
    }
    catch (...)
    {
        // A throwing destructor must not cross Lua's frames.
    }
}

int CollectUserdata(lua_State* L)
{
    CustomLuaVariable* record = ToRecord(L, 1);
    if (record && record->object)
        DropObject(record);
    return 0;
}

// Outermost first: an inner container is looked at only while it exists.
bool AnchorHolds(const ElementAnchor& anchor)
{
    return (!anchor.parent || AnchorHolds(*anchor.parent)) && AnchorIdentityHolds(anchor) &&
           (!anchor.holds || anchor.holds(anchor.container, anchor.element));
}

// A method that is its name's only overload on the object's own class is
// called through its own entry: from an entry slot of the look-up entry's
// own, which hands it the method and the host, while the pool lasts. Any
// other through the generic proxy.
lua_CFunction MethodFunction(CHost& host, GenericClass::LookupEntry* entry)
{
    // Several overloads need a choice at each call, and a non-empty path means that the method is
    // a base's, so the object has to be converted first. A direct entry knows one method only.
    if (entry->count != 1 || !entry->path.empty())
        return &LuaMethodCallProxieFunction;
    const GenericMethod* method = entry->owner->Methods()[entry->first].method;
    if (!method->m_Entry)
        return &LuaMethodCallProxieFunction;
    if (entry->slot == GenericClass::LookupEntry::SlotUntried)
    {
        // The slot keeps the address of direct, so the look-up entry has to stay where it is until
        // ReleaseSlots. When no slot can be had, m_Entry is used; PushMethod gives either function
        // the same two upvalues.
        entry->direct = MethodSlot{method, &host};
        entry->slot = method->m_SlotEntry ? AcquireEntrySlot(method->m_SlotEntry, &entry->direct)
                                          : GenericClass::LookupEntry::NoSlot;
    }
    return entry->slot >= 0 ? EntrySlotFunction(entry->slot) : method->m_Entry;
}

// A method value is a closure bound to its own object. It is kept in the
// object's own environment table, so reading it again allocates nothing and
// enters no host. A new object's environment is its class's read names
// (upvalue 1); its own table looks them up through its metatable (upvalue 2).
int PushMethod(CHost& host, lua_State* L, const GenericClass::LookupEntry* entry)
{
    lua_getfenv(L, 1);
    // The environment is still the table shared by the class's new objects. Storing the closure
    // there would give this object's method to the others, so the object first gets a table of its
    // own.
    if (lua_rawequal(L, -1, lua_upvalueindex(1)))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_setfenv(L, 1);
    }
    lua_pushvalue(L, 1);
    lua_pushlightuserdata(L, const_cast<GenericClass::LookupEntry*>(entry));
    lua_pushcclosure(L, MethodFunction(host, const_cast<GenericClass::LookupEntry*>(entry)), 2);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    return 1;
}

// The entry of the name at index 2 in the class's look-up table (upvalue 1);
// null, reported, for a name the class does not have or a record of another
// class (a script may call one class's metamethod with another's object).
const GenericClass::LookupEntry* FindSymbol(CHost& host, lua_State* L, const CustomLuaVariable& record,
                                            const char* operatorName)
{
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    const GenericClass::LookupEntry* entry =
        static_cast<const GenericClass::LookupEntry*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // An unknown name is reported under the index operator for writes too.
    if (!entry)
        host.ReportError("MetaOperatorIndex: error - unknown symbol %s.\n", lua_tostring(L, 2));
    else if (entry->table != record.cls)
    {
        // An entry's table is the class whose metatable it was built for, while its owner may be a
        // base. Comparing the table therefore lets inherited names through.
        host.ReportError("%s: error - %s is a name of %s, not of %s.\n", operatorName, lua_tostring(L, 2),
                         entry->table->m_FullName.c_str(), record.cls->m_FullName.c_str());
        return nullptr;
    }
    return entry;
}

// The object that holds the member (through its base-class path); null,
// reported under the operator's name, when that object is null.
void* MemberObject(CHost& host, lua_State* L, const GenericClass::LookupEntry& entry,
                   const CustomLuaVariable& record, const char* operatorName)
{
    void* object = GenericClass::FollowPath(entry, record.object);
    if (!object)
        host.ReportError("%s: error - the object of %s %s.\n", operatorName, lua_tostring(L, 2),
                         NullObjectText(record));
    return object;
}

// The member's value read from the record's object.
int ReadMember(CHost& host, lua_State* L, const GenericClass::LookupEntry& entry, CustomLuaVariable* record)
{
    void* object = MemberObject(host, L, entry, *record, "MetaOperatorIndex");
    if (!object)
        return 0;
    // The member's code sees a temporary record of the class that declares it, with the converted
    // pointer. It takes over the constness of the real record but is neither owned nor held, so
    // DropObject would do nothing with it; call.record still leads to the userdata's own record.
    CustomLuaVariable view{object, entry.owner, 0, record->isConst, 0, 0, CustomLuaVariableMagic};
    CallContext call(host, L, &view, 1);
    call.record = record;
    return entry.member->PerformIndexOperator(call, &view);
}

int IndexBody(CHost& host, lua_State* L)
{
    CustomLuaVariable* record = ToRecord(L, 1);
    if (!record)
        return 0;
    if (lua_type(L, 2) != LUA_TSTRING)
    {
        host.ReportError("MetaOperatorIndex: panic - currently supports only string indexes.\n");
        return 0;
    }
    const GenericClass::LookupEntry* entry = FindSymbol(host, L, *record, "MetaOperatorIndex");
    if (!entry)
        return 0;
    switch (entry->kind)
    {
    case GenericClass::LookupEntry::FoundMethod:
        return PushMethod(host, L, entry);
    case GenericClass::LookupEntry::FoundConstant:
        return entry->constant->Push(host, L);
    case GenericClass::LookupEntry::FoundMember:
        break;
    }
    return ReadMember(host, L, *entry, record);
}

// A name found in an engine object's environment: no script reaches that
// table, so what it holds is an entry of the object's class. A member is
// read at once; any other name goes through the whole look-up.
int ReadFoundName(CHost& host, lua_State* L, const void* found)
{
    CustomLuaVariable* record = ToRecord(L, 1);
    if (!record)
        return 0;
    const auto* entry = static_cast<const GenericClass::LookupEntry*>(found);
    if (entry->kind != GenericClass::LookupEntry::FoundMember || entry->table != record->cls)
        return IndexBody(host, L);
    return ReadMember(host, L, *entry, record);
}

// A name read from a userdata is looked up in its environment before the
// host is entered: the object's own table holds the methods read from it
// before, and a name it does not hold is looked up in its class's names
// (upvalue 1), which a new object's environment is. Both are read raw.
int IndexEntry(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TUSERDATA)
    {
        lua_getfenv(L, 1);
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        const int type = lua_type(L, -1);
        // The first read of a method finds a light userdata in the names table and goes on to
        // PushMethod, which stores the closure in the object's own table. The second read finds
        // that function here and returns it without entering the host.
        if (type == LUA_TFUNCTION)
            return 1;
        if (type == LUA_TNIL)
        {
            lua_pop(L, 1);
            lua_pushvalue(L, 2);
            lua_rawget(L, lua_upvalueindex(1));
        }
        const void* found = lua_touserdata(L, -1);
        lua_pop(L, 2);
        if (found)
        {
            return CHost::FromState(L)->GuardOrRaise(L, [found](CHost& host, lua_State* state)
                                                     { return ReadFoundName(host, state, found); });
        }
    }
    return CHost::Entry<&IndexBody>(L);
}

int NewIndexBody(CHost& host, lua_State* L)
{
    CustomLuaVariable* record = ToRecord(L, 1);
    if (!record)
        return 0;
    if (lua_type(L, 2) != LUA_TSTRING)
    {
        host.ReportError("MetaOperatorNewIndex: panic - currently supports only string indexes.\n");
        return 0;
    }
    if (record->isConst)
    {
        host.ReportError("MetaOperatorNewIndex: can't assign a value to a member '%s' of a const object.\n",
                         lua_tostring(L, 2));
        return 0;
    }
    // Upvalue 1 of this function is the table of members only, so a write to a name that is just a
    // method or a constant counts as an unknown symbol, and an entry that gets through has its
    // member set.
    const GenericClass::LookupEntry* entry = FindSymbol(host, L, *record, "MetaOperatorNewIndex");
    if (!entry)
        return 0;
    void* object = MemberObject(host, L, *entry, *record, "MetaOperatorNewIndex");
    if (!object)
        return 0;
    // Built as not const, since a const record was turned away above. The 3 in the call below is
    // the stack index of the assigned value: __newindex gets the object, the name and the value.
    CustomLuaVariable view{object, entry->owner, 0, 0, 0, 0, CustomLuaVariableMagic};
    CallContext call(host, L, &view, 1);
    call.record = record;
    return entry->member->PerformNewIndexOperator(call, &view, 3);
}
} // namespace

} // namespace i

void CheckAnchor(CustomLuaVariable* record)
{
    if (record->anchor != AnchorLive || !record->object)
        return;
    // CreateUserdata marks a record live only where it allocated an AnchoredLuaVariable, and the
    // cast back needs the record to lie at that struct's start.
    if (!i::AnchorHolds(reinterpret_cast<AnchoredLuaVariable*>(record)->anchor))
    {
        // An element is never owned or held by the script; an iterator into
        // a container that went with its element is.
        if (record->owned || record->held)
            i::DropObject(record);
        record->object = nullptr;
        record->anchor = AnchorGone;
    }
}

namespace i
{
// Takes one reference for a record. False means that none was taken: the class is not counted, the
// object is null, or its count has reached refLimit. Such a record must not be marked held, or
// DropObject would release a reference it never had.
bool ObjectHooks::Hold(void* object) const
{
    if (!addRef || !object || refCount(object) >= refLimit)
        return false;
    addRef(object);
    return true;
}

GenericClass::GenericClass(const char* name, const ClassKey& key, const ObjectHooks& hooks)
    : DeclaratedClass(name), m_Key(key), m_Hooks(hooks), m_MetatableRef(LUA_NOREF), m_KeepsOwner(false)
{
    if (m_ShortName.empty())
    {
        m_ShortName = ReadableTypeName(*key.info);
        m_FullName = m_ShortName;
    }
}

// The state, and with it every value that calls a slot, is gone.
GenericClass::~GenericClass()
{
    ReleaseSlots();
    if (m_ConstructorSlot >= 0)
        ReleaseEntrySlot(m_ConstructorSlot);
}

int GenericClass::ConstructFromSlot(lua_State* L, const void* data)
{
    const ConstructorSlot* slot = static_cast<const ConstructorSlot*>(data);
    GenericClass* cls = slot->cls;
    return slot->host->GuardOrRaise(L, [cls](CHost& host, lua_State* state)
                                    { return cls->ConstructorCallDispatcher(host, state); });
}

lua_CFunction GenericClass::ConstructorFunction(CHost& host, lua_CFunction body)
{
    if (m_ConstructorSlot == LookupEntry::SlotUntried)
    {
        m_ConstructorData = ConstructorSlot{this, &host};
        m_ConstructorSlot = AcquireEntrySlot(&ConstructFromSlot, &m_ConstructorData);
    }
    // One slot serves the class, and its data names the host that asked first. A second host gets
    // body instead, because the slot's function would run the constructor in the first host.
    return m_ConstructorSlot >= 0 && m_ConstructorData.host == &host ? EntrySlotFunction(m_ConstructorSlot)
                                                                     : body;
}

void GenericClass::ReleaseSlots()
{
    for (LookupEntry& entry : m_Lookup)
        if (entry.slot >= 0)
        {
            ReleaseEntrySlot(entry.slot);
            // BuildMetatable and the destructor both come through here; a slot released twice
            // would stand twice in the free list and be handed to two callers.
            entry.slot = LookupEntry::NoSlot;
        }
}

GenericClass& GenericClass::AddMethod(const char* name, GenericMethod* method)
{
    m_Methods.push_back(MethodEntry{name, method});
    m_Sealed = false;
    return *this;
}

GenericClass& GenericClass::AddOperator(int op, GenericMethod* method)
{
    m_Operators.push_back(OperatorEntry{op, method});
    m_Sealed = false;
    return *this;
}

namespace
{
// The same parameters and constness under one name: a second declaration
// of the same overload.
bool SameOverload(const GenericMethod* a, const GenericMethod* b)
{
    // The bound function is not compared: two functions taking the same parameters could not be
    // told apart by a call, so they count as one overload.
    return a->m_Matcher == b->m_Matcher && a->m_IsConst == b->m_IsConst && a->m_SelfFirst == b->m_SelfFirst;
}
// Sorted by key (declaration order within a key), a second declaration of
// an overload dropped: the first stays.
template <class Entry, class Less, class SameKey>
void SortOnce(std::vector<Entry>& entries, Less less, SameKey same)
{
    std::stable_sort(entries.begin(), entries.end(), less);
    std::vector<Entry> kept;
    kept.reserve(entries.size());
    for (const Entry& entry : entries)
    {
        bool repeated = false;
        // Equal keys are neighbours after the sort, so the walk back from the end of kept may stop
        // at the first other key. With Get(int), Set(int), Set(float) kept and Set(int) next, it
        // passes Set(float), matches Set(int), and the entry is dropped.
        for (size_t k = kept.size(); k-- > 0 && same(kept[k], entry) && !repeated;)
            repeated = SameOverload(kept[k].method, entry.method);
        if (!repeated)
            kept.push_back(entry);
    }
    entries.swap(kept);
}
} // namespace

// Puts the declarations in the order that the rest relies on: methods by name, so that overloads
// form one run, and operators by number for binary search. Repeated calls return at once until a
// method or operator is added.
void GenericClass::Seal()
{
    if (m_Sealed)
        return;
    SortOnce(
        m_Methods, [](const MethodEntry& a, const MethodEntry& b) { return std::strcmp(a.name, b.name) < 0; },
        [](const MethodEntry& a, const MethodEntry& b) { return std::strcmp(a.name, b.name) == 0; });
    SortOnce(
        m_Operators, [](const OperatorEntry& a, const OperatorEntry& b) { return a.op < b.op; },
        [](const OperatorEntry& a, const OperatorEntry& b) { return a.op == b.op; });
    m_Sealed = true;
}

namespace
{
// For a polymorphic type, typeid of the dereferenced pointer gives the object's real class, so
// declarations are compared by kind, not content: two NumberConstants with the values 1 and 2 are
// alike here.
template <class T> bool SameType(const T* a, const T* b)
{
    return typeid(*a) == typeid(*b);
}
bool SameConstructor(const GenericConstructor* a, const GenericConstructor* b)
{
    return a->m_Matcher == b->m_Matcher && a->m_Create == b->m_Create && a->m_Explicit == b->m_Explicit &&
           (a->m_Policies == nullptr) == (b->m_Policies == nullptr);
}
template <class Entry, class Same>
bool SameEntries(const std::vector<Entry>& a, const std::vector<Entry>& b, Same same)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}
} // namespace

// Compares two declarations of a class position by position. Both should be in the same sealed
// state: Seal reorders methods and operators and drops repeats, so a sealed class and an unsealed
// one can differ here though declared alike.
bool GenericClass::SameShape(const GenericClass& other) const
{
    const auto sameMethod = [](const MethodEntry& a, const MethodEntry& b)
    {
        return std::strcmp(a.name, b.name) == 0 && SameOverload(a.method, b.method) &&
               SameType(a.method, b.method);
    };
    const auto sameOperator = [](const OperatorEntry& a, const OperatorEntry& b)
    { return a.op == b.op && SameOverload(a.method, b.method) && SameType(a.method, b.method); };
    const auto sameMember = [](const MemberEntry& a, const MemberEntry& b)
    { return std::strcmp(a.name, b.name) == 0 && SameType(a.member, b.member); };
    const auto sameConstant = [](const ConstantEntry& a, const ConstantEntry& b)
    { return std::strcmp(a.name, b.name) == 0 && SameType(a.constant, b.constant); };
    const auto sameAdapter = [](const AdapterMap::value_type& a, const AdapterMap::value_type& b)
    { return a.first->index == b.first->index && SameType(a.second, b.second); };
    return m_Key.index == other.m_Key.index && m_KeepsOwner == other.m_KeepsOwner &&
           m_Holder == other.m_Holder && m_Container == other.m_Container &&
           SameEntries(m_Constructors, other.m_Constructors, &SameConstructor) &&
           SameEntries(m_Methods, other.m_Methods, sameMethod) &&
           SameEntries(m_Operators, other.m_Operators, sameOperator) &&
           SameEntries(m_Members, other.m_Members, sameMember) &&
           SameEntries(m_Constants, other.m_Constants, sameConstant) &&
           m_Adapters.size() == other.m_Adapters.size() &&
           std::equal(m_Adapters.begin(), m_Adapters.end(), other.m_Adapters.begin(), sameAdapter);
}

GenericClass& GenericClass::AddConstructor(GenericConstructor* constructor)
{
    m_Constructors.push_back(constructor);
    return *this;
}

GenericClass& GenericClass::AddMember(const char* name, GenericMember* member)
{
    m_Members.push_back(MemberEntry{name, member});
    return *this;
}

GenericClass& GenericClass::AddConstant(const char* name, GenericConstant* constant)
{
    m_Constants.push_back(ConstantEntry{name, constant});
    return *this;
}

GenericClass& GenericClass::AddConvertAdapter(ClassConvertAdapter* adapter)
{
    // insert keeps an entry already present, so the first adapter to a target stays in use. The
    // key is an address, so the adapter's target type must stay valid as long as the map.
    m_Adapters.insert(AdapterMap::value_type(&adapter->GetTargetType(), adapter));
    return *this;
}

namespace
{
class NumberConstant : public GenericConstant
{
public:
    NumberConstant(const char* name, double value) : GenericConstant(name), m_Value(value) {}
    int Push(CHost&, lua_State* L) const override
    {
        lua_pushnumber(L, m_Value);
        return 1;
    }

private:
    double m_Value;
};
} // namespace

GenericClass& GenericClass::Constant(const char* name, double value)
{
    return AddConstant(name, CHost::NewDeclaration<NumberConstant>(name, value));
}

bool GenericClass::HasOperator(int op) const
{
    auto it = std::lower_bound(m_Operators.begin(), m_Operators.end(), op,
                               [](const OperatorEntry& e, int value) { return e.op < value; });
    return it != m_Operators.end() && it->op == op;
}

// Finds the run of overloads of one operator by binary search, which needs the order made by Seal.
// With operators 0, 0, 5 the run of 0 is first 0, count 2; asking for 3 gives first 2, count 0.
void GenericClass::OperatorRun(int op, size_t& first, size_t& count) const
{
    auto begin = std::lower_bound(m_Operators.begin(), m_Operators.end(), op,
                                  [](const OperatorEntry& e, int value) { return e.op < value; });
    auto end = std::upper_bound(begin, m_Operators.end(), op,
                                [](int value, const OperatorEntry& e) { return value < e.op; });
    first = static_cast<size_t>(begin - m_Operators.begin());
    count = static_cast<size_t>(end - begin);
}

// Conversions.

void GenericClass::BuildConversionTable(CHost& host)
{
    m_ConversionTable.clear();
    // A chain lists the classes whose adapters are used, the one next to the target first and this
    // class last. A direct base needs only this class's own adapter, hence a chain of one.
    for (const auto& adapter : m_Adapters)
        m_ConversionTable[adapter.first] = std::vector<GenericClass*>{this};
    for (const auto& adapter : m_Adapters)
    {
        GenericClass* base = adapter.second->GetTargetGenericClass(host);
        if (!base)
            continue;
        // Extends what the base can reach by one step. This copies from the base's finished table,
        // so bases have to be built before the classes derived from them. If B reaches A by {B}, a
        // class C derived from B gets {B, C} for A.
        for (const auto& reach : base->m_ConversionTable)
        {
            auto found = m_ConversionTable.find(reach.first);
            size_t length = found == m_ConversionTable.end() ? 10000 : found->second.size();
            // Only a strictly shorter chain replaces a known one, so among equals the way found
            // first stays.
            if (reach.second.size() + 1 < length)
            {
                std::vector<GenericClass*> chain = reach.second;
                chain.push_back(this);
                m_ConversionTable[reach.first] = chain;
            }
        }
    }
}

bool GenericClass::IsConvertibleTo(const ClassKey& target) const
{
    return target.index == m_Key.index || m_ConversionTable.count(&target) != 0;
}

void* GenericClass::ConvertPointer(CHost& host, const ClassKey& target, void* object) const
{
    if (target.index == m_Key.index)
        return object;
    auto found = m_ConversionTable.find(&target);
    if (found == m_ConversionTable.end() || !object)
        return nullptr;
    const std::vector<GenericClass*>& chain = found->second;
    if (chain.size() == 1)
        return m_Adapters.at(&target)->ConvertUp(object);
    // The class before this one in the chain is the next step up. For C to A with {B, C}, next is
    // B: C's adapter converts the pointer to B, and B, whose chain is {B}, finishes with its own
    // adapter to A.
    GenericClass* next = chain[chain.size() - 2];
    auto adapter = m_Adapters.find(&next->GetTypeInfo());
    if (adapter == m_Adapters.end())
        return nullptr;
    return next->ConvertPointer(host, target, adapter->second->ConvertUp(object));
}

// Goes the other way along the derived class's chain, which begins next to this class. From A to C
// the chain is {B, C}: B's adapter to A is run downwards, then C's adapter to B. An adapter that
// cannot convert down, or a null result on the way, ends the cast with null.
void* GenericClass::CastDown(CHost& host, const ClassKey& target, void* object, bool checked) const
{
    GenericClass* derived = host.FindGenericClassByType(target);
    if (!derived || !object)
        return nullptr;
    auto chain = derived->m_ConversionTable.find(&m_Key);
    if (chain == derived->m_ConversionTable.end())
        return nullptr;
    void* p = object;
    const ClassKey* current = &m_Key;
    for (GenericClass* next : chain->second)
    {
        auto adapter = next->m_Adapters.find(current);
        if (adapter == next->m_Adapters.end() || !adapter->second->CanConvertDown())
            return nullptr;
        p = checked ? adapter->second->ConvertDown(p) : adapter->second->ConvertDownUnchecked(p);
        if (!p)
            return nullptr;
        current = &next->GetTypeInfo();
    }
    return p;
}

void* GenericClass::CastPointer(CHost& host, const ClassKey& target, void* object)
{
    if (!object)
        return nullptr;
    if (target.index == m_Key.index || m_ConversionTable.count(&target))
        return ConvertPointer(host, target, object);
    if (void* p = CastDown(host, target, object, true))
        return p;
    // Neither up nor down: tries again from each direct base in turn. If B1 and B2 both derive
    // from A, a B1 object asked for as B2 goes up to A, and A's downward cast looks for B2. A null
    // from one base lets the next be tried.
    for (const auto& adapter : m_Adapters)
    {
        GenericClass* base = adapter.second->GetTargetGenericClass(host);
        void* up = adapter.second->ConvertUp(object);
        if (base && up && base != this)
            if (void* p = base->CastPointer(host, target, up))
                return p;
    }
    return nullptr;
}

// Runs the adapters in the order CollectInto recorded them, from the object's class to the owner.
// An empty path returns the object unchanged, and no adapter is given a null pointer.
void* GenericClass::FollowPath(const LookupEntry& entry, void* object)
{
    for (ClassConvertAdapter* adapter : entry.path)
    {
        if (!object)
            return nullptr;
        object = adapter->ConvertUp(object);
    }
    return object;
}

// Implicit construction.

bool GenericClass::CanConstructFrom(CHost&, lua_State* L, int index) const
{
    // Answers yes for the first one-argument constructor that is not explicit and whose matcher
    // accepts the value. ConstructObjectFrom applies the same test in the same order, so both
    // settle on the same constructor.
    for (GenericConstructor* c : m_Constructors)
        if (c->m_ParameterCount == 1 && !c->m_Explicit && c->m_Matcher(L, index, 1, false) < ScoreUnusable)
            return true;
    return false;
}

void* GenericClass::ConstructObjectFrom(CallContext& call, int index) const
{
    for (GenericConstructor* c : m_Constructors)
    {
        if (c->m_ParameterCount != 1 || c->m_Explicit ||
            c->m_Matcher(call.L, index, 1, false) >= ScoreUnusable)
            continue;
        // The constructor gets a call context of its own whose arguments begin at index, so its
        // policies and creation code start from the value to convert. A refusal by the policies
        // gives null, and no further constructor is tried.
        CallContext inner(call.host, call.L, nullptr, 0);
        inner.first = index;
        if (c->m_Policies && !c->m_Policies->RunBefore(inner))
            return nullptr;
        void* object = c->m_Create(inner);
        if (object)
            ++c->m_Calls;
        if (c->m_Policies)
            c->m_Policies->RunAfter(inner, 1);
        return object;
    }
    call.host.ReportError(
        "GenericClass::ConstructObjectFrom: panic - can't find constructor to impicity create "
        "object '%s'",
        m_FullName.c_str());
    return nullptr;
}

// Userdata and metatables.

CustomLuaVariable* GenericClass::CreateUserdata(CHost& host, lua_State* L, const ElementAnchor* anchor)
{
    CustomLuaVariable* record;
    if (anchor)
    {
        void* block = lua_newuserdata(L, sizeof(AnchoredLuaVariable));
        AnchoredLuaVariable* anchored = static_cast<AnchoredLuaVariable*>(block);
        anchored->anchor = *anchor;
        record = &anchored->record;
    }
    else
        record = static_cast<CustomLuaVariable*>(lua_newuserdata(L, sizeof(CustomLuaVariable)));
    *record =
        CustomLuaVariable{nullptr, this, 1, 0, 0, anchor ? AnchorLive : AnchorNone, CustomLuaVariableMagic};
    // Must come before the names are read: on first use it builds the metatable and with it sets
    // m_NamesRef. The record already holds a null object, which the finalizer skips if the caller
    // never fills it in.
    SetMetatable(host, L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_NamesRef);
    lua_setfenv(L, -2);
    return record;
}

CustomLuaVariable* GenericClass::CreateConstructed(CHost& host, lua_State* L)
{
    const int metatable = lua_upvalueindex(2);
    // Upvalue 2 of the running function starts as nil and keeps the metatable after the first
    // call. The names table becomes the function's environment, which lua_newuserdata gives to
    // each new userdata, so no lua_setfenv is needed as in CreateUserdata. PushMetatable goes
    // first because it may set m_NamesRef.
    if (lua_isnil(L, metatable))
    {
        PushMetatable(host, L);
        lua_replace(L, metatable);
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_NamesRef);
        lua_replace(L, LUA_ENVIRONINDEX);
    }
    CustomLuaVariable* record =
        static_cast<CustomLuaVariable*>(lua_newuserdata(L, sizeof(CustomLuaVariable)));
    *record = CustomLuaVariable{nullptr, this, 1, 0, 0, AnchorNone, CustomLuaVariableMagic};
    lua_pushvalue(L, metatable);
    if (!lua_setmetatable(L, -2))
        host.ReportError("can't set metatable!\n");
    return record;
}

void GenericClass::PushMetatable(CHost& host, lua_State* L)
{
    if (m_MetatableRef == LUA_NOREF)
        BuildMetatable(host, L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_MetatableRef);
}

void GenericClass::SetMetatable(CHost& host, lua_State* L)
{
    PushMetatable(host, L);
    if (!lua_setmetatable(L, -2))
        host.ReportError("can't set metatable!\n");
}

void GenericClass::AddEntry(LookupBuild& build, const char* name, LookupEntry entry)
{
    if (build.names.count(name))
        return;
    build.entries.push_back(std::move(entry));
    // Keeps a pointer into entries: Lua tables hold it as light userdata and slots point inside
    // it, so later additions must not move earlier entries.
    build.names[name] = &build.entries.back();
}

// Names of this class and, through its adapters in order, of its bases; the
// first class met that declares a name wins.
void GenericClass::CollectInto(LookupBuild& build, std::vector<ClassConvertAdapter*>& path, int depth,
                               CollectMode mode)
{
    if (depth > MaxAdapterDepth)
        return;
    if (mode == CollectMethodNames)
    {
        // Counts the run of equal names, which needs the sealed order in base classes as well. For
        // Get, Set, Set the entries are Get with first 0 and count 1, and Set with first 1 and
        // count 2.
        for (size_t first = 0; first < m_Methods.size();)
        {
            size_t last = first + 1;
            while (last < m_Methods.size() && std::strcmp(m_Methods[last].name, m_Methods[first].name) == 0)
                ++last;
            AddEntry(
                build, m_Methods[first].name,
                LookupEntry{LookupEntry::FoundMethod, this, first, last - first, nullptr, nullptr, path});
            first = last;
        }
    }
    else
    {
        for (const MemberEntry& entry : m_Members)
            AddEntry(build, entry.name,
                     LookupEntry{LookupEntry::FoundMember, this, 0, 0, entry.member, nullptr, path});
        if (mode == CollectFieldNames)
            for (const ConstantEntry& entry : m_Constants)
                AddEntry(build, entry.name,
                         LookupEntry{LookupEntry::FoundConstant, this, 0, 0, nullptr, entry.constant, path});
    }
    for (const auto& adapter : m_Adapters)
    {
        GenericClass* base = adapter.second->GetTargetGenericClass(build.host);
        if (!base)
            continue;
        // The path holds the adapters from the starting class to the one being visited, and each
        // entry takes a copy. Popping it afterwards keeps this base out of its siblings' paths.
        path.push_back(adapter.second);
        base->CollectInto(build, path, depth + 1, mode);
        path.pop_back();
    }
}

void GenericClass::PushNameTable(lua_State* L, const std::map<std::string, LookupEntry*>& names)
{
    lua_createtable(L, 0, static_cast<int>(names.size()));
    for (const auto& name : names)
    {
        lua_pushlstring(L, name.first.data(), name.first.size());
        lua_pushlightuserdata(L, name.second);
        lua_rawset(L, -3);
    }
}

void GenericClass::BuildMetatable(CHost& host, lua_State* L)
{
    Seal();
    // The slots go first: their numbers are kept in the entries that clear throws away, and their
    // data lies there too.
    ReleaseSlots();
    m_Lookup.clear();
    std::map<std::string, LookupEntry*> index;
    std::map<std::string, LookupEntry*> members;
    std::vector<ClassConvertAdapter*> path;
    LookupBuild indexBuild{host, m_Lookup, index};
    LookupBuild memberBuild{host, m_Lookup, members};
    // Methods are gathered through all the bases before any field, so a base's method hides a
    // member of the same name even in the class itself. Writes use a map of their own, in which
    // such a member is still found.
    CollectInto(indexBuild, path, 0, CollectMethodNames);
    CollectInto(indexBuild, path, 0, CollectFieldNames);
    CollectInto(memberBuild, path, 0, CollectMemberNames);
    // Marks inherited entries too as belonging to this class's table, which is what FindSymbol and
    // ReadFoundName compare with the record's class.
    for (LookupEntry& entry : m_Lookup)
        entry.table = this;

    lua_newtable(L);
    lua_pushstring(L, "__index");
    PushNameTable(L, index);
    // The registry and upvalue 1 get the same table: PushMethod recognises a new object by
    // comparing its environment with that upvalue.
    lua_pushvalue(L, -1);
    m_NamesRef = luaL_ref(L, LUA_REGISTRYINDEX);
    // An object's own environment finds the names through its metatable.
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "__index");
    lua_pushcclosure(L, &IndexEntry, 2);
    lua_rawset(L, -3);
    lua_pushstring(L, "__newindex");
    PushNameTable(L, members);
    lua_pushcclosure(L, &CHost::Entry<&NewIndexBody>, 1);
    lua_rawset(L, -3);
    // The closure carries only the operator number, so overloads of one operator write the same
    // key again and are told apart at the call. Operators of base classes are not gathered here.
    for (const OperatorEntry& entry : m_Operators)
    {
        lua_pushstring(L, OperatorNames[entry.op]);
        lua_pushinteger(L, entry.op);
        lua_pushcclosure(L, &LuaOperatorCallProxieFunction, 1);
        lua_rawset(L, -3);
    }
    // The class's collection never raises: it is called directly after a
    // script's finalizer.
    lua_pushcfunction(L, &CollectUserdata);
    GuardMetatable(L, -2, -1, true, &TrustedFinalizer<&CollectUserdata>);
    lua_pop(L, 1);
    // Scripts see every class metatable under the class's full name.
    lua_getglobal(L, "__RADERERO_LUAOPERATORCLOSURESSTORAGE");
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "__RADERERO_LUAOPERATORCLOSURESSTORAGE");
    }
    lua_pushstring(L, m_FullName.c_str());
    PushScriptView(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    // Set last, so an error raised midway leaves the class without a metatable reference and the
    // next request builds it anew.
    m_MetatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void GenericClass::PushConstants(CHost& host, lua_State* L)
{
    // The table to fill is on top of the stack at entry and again at return. A constant that does
    // not push exactly one value must leave the stack as it found it, since only the name is
    // popped.
    for (const ConstantEntry& entry : m_Constants)
    {
        lua_pushstring(L, entry.name);
        if (entry.constant->Push(host, L) == 1)
            lua_rawset(L, -3);
        else
            lua_pop(L, 1);
    }
    for (const auto& adapter : m_Adapters)
    {
        if (!adapter.second->InheritsConstants())
            continue;
        GenericClass* base = adapter.second->GetTargetGenericClass(host);
        if (base && base != this)
            base->PushConstants(host, L);
    }
}

GenericClass* ClassConvertAdapter::GetTargetGenericClass(CHost& host)
{
    // A class that was found is kept in the adapter, and later calls no longer ask the host. A
    // miss is not kept, so each further call searches and reports again.
    if (!m_TargetClass)
        m_TargetClass = host.FindGenericClassByType(m_Target);
    if (!m_TargetClass)
        host.ReportError(
            "ClassUpCastConvertAdapter::GetTargetGenericClass: panic - can't find generic class for %s!\n",
            ReadableTypeName(*m_Target.info).c_str());
    return m_TargetClass;
}
} // namespace i

std::string ReadableTypeName(const std::type_info& info)
{
    int status = 0;
    // The demangled text comes from malloc, hence std::free as the deleter. If demangling fails,
    // the raw type name is returned instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(info.name());
}
} // namespace raderero
