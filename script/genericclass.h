// A bound engine class: its constructors, methods, operators, members,
// constants and conversions, and the metatable shared by its userdata.
#pragma once

#include "script/declarations.h"
#include "script/dispatch.h"

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace raderero
{
namespace i
{
// Operator indices, as the metamethods are numbered.
enum Operator
{
    OpAdd = 0,
    OpSub,
    OpMul,
    OpDiv,
    OpMod,
    OpUnm,
    OpEq,
    OpLt,
    OpLe,
    OpToString,
    OpConcat,
    OpCall,
    OperatorCount
};
extern const char* const OperatorNames[OperatorCount];

// How objects of the class are destroyed and, for reference-counted classes,
// held: filled by CCl<T> from T.
struct ObjectHooks
{
    void (*destroy)(void* object); // null when T cannot be deleted
    // Reference counting; addRef is null when T is not counted.
    void (*addRef)(void* object);
    void (*release)(void* object);
    unsigned (*refCount)(const void* object);
    unsigned refLimit; // the count never goes beyond this
    size_t size;       // sizeof the class: what lies within is a part of the object

    bool IsCounted() const { return addRef != nullptr; }
    // Takes a counted reference unless the count is full; whether it did.
    bool Hold(void* object) const;
};

class GenericClass : public DeclaratedClass
{
public:
    GenericClass(const char* name, const ClassKey& key, const ObjectHooks& hooks);
    ~GenericClass() override;

    const ClassKey& GetTypeInfo() const { return m_Key; }
    const ObjectHooks& Hooks() const { return m_Hooks; }

    // Methods and operators are sorted once, by Seal, when the class is
    // declared; a second declaration of an overload is dropped there.
    GenericClass& AddMethod(const char* name, GenericMethod* method);
    GenericClass& AddOperator(int op, GenericMethod* method);
    void Seal();
    GenericClass& AddConstructor(GenericConstructor* constructor);
    GenericClass& AddMember(const char* name, GenericMember* member);
    GenericClass& AddConstant(const char* name, GenericConstant* constant);
    GenericClass& AddConvertAdapter(ClassConvertAdapter* adapter);
    // A class constant held as a number.
    GenericClass& Constant(const char* name, double value);
    // Iterators and views: values of this class pushed as results of a call on
    // an object keep that object alive.
    void SetKeepsOwner() { m_KeepsOwner = true; }
    bool KeepsOwner() const { return m_KeepsOwner; }
    // Holders (smart pointers): what they hold is reached through them.
    void SetHolder() { m_Holder = true; }
    bool IsHolder() const { return m_Holder; }
    // Containers: the engine may erase from one it takes as non-const.
    void SetContainer() { m_Container = true; }
    bool IsContainer() const { return m_Container; }

    // The same constructors, methods, operators, members, constants, bases
    // and kind as other: a declaration of the class this one is. Both sealed.
    bool SameShape(const GenericClass& other) const;

    bool HasConstructors() const { return !m_Constructors.empty(); }
    bool HasOperator(int op) const;

    void BuildConversionTable(CHost& host);
    bool IsConvertibleTo(const ClassKey& target) const;
    void* ConvertPointer(CHost& host, const ClassKey& target, void* object) const;
    void* CastPointer(CHost& host, const ClassKey& target, void* object);
    // The object as the derived class target, along the inheritance chain
    // from target to this class; checked casts go through dynamic_cast,
    // unchecked ones trust the object. Null when target derives not from this
    // class or the cast fails.
    void* CastDown(CHost& host, const ClassKey& target, void* object, bool checked) const;

    bool CanConstructFrom(CHost& host, lua_State* L, int index) const;
    void* ConstructObjectFrom(CallContext& call, int index) const;

    // Pushes a new userdata {null, this class, owned 1, const 0} with the
    // class metatable and returns its record; with an anchor, the userdata of
    // a container's element.
    CustomLuaVariable* CreateUserdata(CHost& host, lua_State* L, const ElementAnchor* anchor = nullptr);
    // The same for a constructor run by the class table's __call closure (the
    // running C function): the metatable is the closure's upvalue 2 and the
    // environment, which Lua gives every userdata made in the call, the
    // closure's own; both are set at the first object made through it, so
    // an object needs no look-up of either.
    CustomLuaVariable* CreateConstructed(CHost& host, lua_State* L);
    // Sets the class metatable on the userdata at the top.
    void SetMetatable(CHost& host, lua_State* L);
    // Writes the constants (and those inherited) into the table at the top.
    void PushConstants(CHost& host, lua_State* L);

    // Call entry points (dispatch.cpp). The constructors' is the body of the
    // class table's __call closure: the class table is argument 1.
    int ConstructorCallDispatcher(CHost& host, lua_State* L);
    // The C function of the class table's __call closure in host's state:
    // an entry slot of the class's own that hands the body the class and the
    // host, while the pool lasts and the class is host's; else body, which
    // reads them from the closure and the state.
    lua_CFunction ConstructorFunction(CHost& host, lua_CFunction body);
    // The constructor c's object, from make(call) (null: none, reported), in
    // a new userdata made first (CreateConstructed): an object is never left
    // without its owner. The result count. Plain: the arguments built no
    // temporary objects.
    template <bool Plain = false, class Make>
    int ConstructWith(CallContext& call, const GenericConstructor& c, Make make);
    int MethodCallDispatcher(CallContext& call, const char* name, size_t first, size_t count,
                             const char* className);
    // Runs the unique best operator overload of the first operand's class, else
    // of the second's; reports when none fits.
    static int OperatorCall(CHost& host, lua_State* L, int op);

    struct MethodEntry
    {
        const char* name;
        GenericMethod* method;
    };
    struct MemberEntry
    {
        const char* name;
        GenericMember* member;
    };
    struct ConstantEntry
    {
        const char* name;
        GenericConstant* constant;
    };
    struct OperatorEntry
    {
        int op;
        GenericMethod* method;
    };

    // What a name read from an object resolves to, found once per class.
    struct LookupEntry
    {
        enum Kind
        {
            FoundMethod,
            FoundMember,
            FoundConstant
        };
        Kind kind;
        GenericClass* owner; // the class that declared the name
        size_t first, count; // method run in owner's methods
        GenericMember* member;
        GenericConstant* constant;
        std::vector<ClassConvertAdapter*> path; // adapters from this class to owner
        const GenericClass* table = nullptr;    // the class whose names hold the entry
        // A method's values call its slot entry through this entry slot,
        // taken at the first value made; NoSlot when none was left.
        static constexpr int SlotUntried = -2;
        static constexpr int NoSlot = -1;
        int slot = SlotUntried;
        MethodSlot direct{nullptr, nullptr};
    };
    // The object pointer of a record converted along a look-up path; null when
    // a holder on the way is empty.
    static void* FollowPath(const LookupEntry& entry, void* object);

    const std::vector<MethodEntry>& Methods() const { return m_Methods; }
    const std::vector<OperatorEntry>& Operators() const { return m_Operators; }
    const std::vector<GenericConstructor*>& Constructors() const { return m_Constructors; }
    // The overloads of one operator: [first, first + count) of the operators.
    void OperatorRun(int op, size_t& first, size_t& count) const;

private:
    struct KeyOrder
    {
        bool operator()(const ClassKey* a, const ClassKey* b) const { return a->info->before(*b->info); }
    };
    typedef std::map<const ClassKey*, ClassConvertAdapter*, KeyOrder> AdapterMap;

    enum CollectMode
    {
        CollectMethodNames,
        CollectFieldNames, // members and constants
        CollectMemberNames
    };
    struct LookupBuild
    {
        CHost& host;
        std::deque<LookupEntry>& entries;
        std::map<std::string, LookupEntry*>& names;
    };
    static void AddEntry(LookupBuild& build, const char* name, LookupEntry entry);

    void BuildMetatable(CHost& host, lua_State* L);
    // Pushes the class metatable, built at the first use.
    void PushMetatable(CHost& host, lua_State* L);
    // Makes the chosen constructor's object in a new userdata; its arguments
    // from first.
    int Construct(CHost& host, lua_State* L, const GenericConstructor& constructor, int first);
    int ChooseConstructor(CHost& host, lua_State* L);
    void CollectInto(LookupBuild& build, std::vector<ClassConvertAdapter*>& path, int depth,
                     CollectMode mode);
    static void PushNameTable(lua_State* L, const std::map<std::string, LookupEntry*>& names);
    // Gives back the entry slots of the look-up entries.
    void ReleaseSlots();
    static int ConstructFromSlot(lua_State* L, const void* data);

    const ClassKey& m_Key;
    ObjectHooks m_Hooks;
    AdapterMap m_Adapters;
    std::vector<MethodEntry> m_Methods;
    std::vector<GenericConstructor*> m_Constructors;
    std::vector<MemberEntry> m_Members;
    std::vector<ConstantEntry> m_Constants;
    std::vector<OperatorEntry> m_Operators;
    std::map<const ClassKey*, std::vector<GenericClass*>, KeyOrder> m_ConversionTable;
    std::deque<LookupEntry> m_Lookup; // entries of the metatable's name tables
    int m_MetatableRef;
    int m_NamesRef = LUA_NOREF; // the read names: every new object's environment
    // What the constructors' entry slot hands its entry; the slot is taken
    // at the first class table made.
    struct ConstructorSlot
    {
        GenericClass* cls;
        CHost* host;
    };
    ConstructorSlot m_ConstructorData{nullptr, nullptr};
    int m_ConstructorSlot = LookupEntry::SlotUntried;
    bool m_KeepsOwner;
    bool m_Holder = false;
    bool m_Container = false;
    bool m_Sealed = true;
};

template <bool Plain, class Make>
int GenericClass::ConstructWith(CallContext& call, const GenericConstructor& c, Make make)
{
    return RunGuarded<Plain>(call, nullptr, m_FullName,
                             [&]()
                             {
                                 if (c.m_Policies && !c.m_Policies->RunBefore(call))
                                     return 0;
                                 CustomLuaVariable* record = CreateConstructed(call.host, call.L);
                                 int top = lua_gettop(call.L);
                                 void* object = make(call);
                                 if (!object)
                                     return 0;
                                 ++c.m_Calls;
                                 record->object = object;
                                 if (m_Hooks.Hold(object))
                                     record->held = 1;
                                 lua_settop(call.L, top);
                                 return c.m_Policies ? c.m_Policies->RunAfter(call, 1) : 1;
                             });
}

// The class declaration type of T; its type information is T's identity.
template <class T> class CCl : public GenericClass
{
public:
    CCl(const char* name, const ClassKey& key, const ObjectHooks& hooks) : GenericClass(name, key, hooks) {}
};
} // namespace i

template <class T> const ClassKey& KeyOf()
{
    static const ClassKey key{&typeid(i::CCl<T>), NextClassIndex()};
    return key;
}

// "raderero::i::CCl<...>" readable, for messages and "__get_rtti_type".
std::string ReadableTypeName(const std::type_info& info);
} // namespace raderero
