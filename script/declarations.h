// The records behind every declared script name: functions, methods,
// constructors, members, constants, call policies and the class conversion
// adapters. They live in the declaring host's arena (host.h) and are made by
// the templates of declare.h.
#pragma once

#include "script/compactstring.h"
#include "script/entryslots.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace bw
{
namespace misc
{
class CLiveObject;
}
} // namespace bw

namespace raderero
{
class CHost;

namespace i
{
class GenericClass;
}

// Identity of a bound native type: the type information of its class
// declaration type CCl<T>, plus a dense index for constant-time look-ups.
struct ClassKey
{
    const std::type_info* info;
    unsigned index;
};
unsigned NextClassIndex();

// The block of every full userdata that stands for an engine object.
struct CustomLuaVariable
{
    void* object;
    i::GenericClass* cls;
    uint8_t owned; // Lua deletes the object at collection
    uint8_t isConst;
    uint8_t held;   // a counted reference is held on the object
    uint8_t anchor; // AnchorNone, or the record of an AnchoredLuaVariable
    uint32_t magic;
};
const uint32_t CustomLuaVariableMagic = 0x52445256; // "VRDR"
enum : uint8_t
{
    AnchorNone = 0,
    AnchorLive = 1,
    AnchorGone = 2 // the element left its container: the object is null
};

// An element of a container that a script reaches by reference, or a part
// of one (a member read by reference): it lives only as long as the
// container holds the element. A live object (an element or not) is known by
// its identity, its serial: the object at that address must still be the
// one of that serial, so a new object made where a freed one was never passes.
struct ElementAnchor
{
    // Null for a live object that belongs to no container.
    bool (*holds)(const void* container, const void* element);
    const void* container;
    const void* element;
    // The container is itself part of an element: that one's anchor, in the
    // userdata that the container's own userdata keeps alive.
    const ElementAnchor* parent;
    // The element's identity when it is a live object, else null and 0.
    const bw::misc::CLiveObject* live = nullptr;
    uint64_t serial = 0;
};
struct AnchoredLuaVariable
{
    CustomLuaVariable record;
    ElementAnchor anchor;
};

// The userdata record at a stack index, or null when the value is not one of
// the library's objects. An element that its container no longer holds is
// found gone here: its object becomes null.
CustomLuaVariable* ToRecord(lua_State* L, int index);
// The same check for a record at hand; an owned object (an iterator of a
// container gone with its element) is released there.
void CheckAnchor(CustomLuaVariable* record);
// The anchor of a live element's record, else null: references into the
// element share it.
const ElementAnchor* AnchorOf(const CustomLuaVariable* record);
// "is null", "no longer exists" for a live object the engine let go, or "no
// longer exists in its container" for an element gone.
const char* NullObjectText(const CustomLuaVariable& record);
// Whether the anchor's live object, if it has one, is still the one of its
// serial (convert.cpp).
bool AnchorIdentityHolds(const ElementAnchor& anchor);

// Per-argument and per-call scores.
const int ScoreExact = 1;
const int ScoreConversion = 2;
const int ScoreConstruction = 3;
const int ScoreUnusable = 1000000;
// What CallIfFits answers for arguments that do not fit (nothing called).
const int NoMatch = -2;

struct CallContext;

// (state, first argument index, requested count, implicit construction allowed) -> score.
typedef int (*MatcherFn)(lua_State* L, int first, int count, bool implicit);
// Parameter types joined with ", ".
typedef CompactString (*SignatureFn)(CHost& host);

// What one call sees: the host, the state, the object (already converted to
// the class that declared the method) and the value that results referring
// into the object keep alive.
struct CallContext
{
    static constexpr int MaxArguments = 16;
    static constexpr size_t NoTemporary = static_cast<size_t>(-1);

    CallContext(CHost& h, lua_State* state, CustomLuaVariable* object, int owner)
        : host(h), L(state), self(object), record(object), ownerIndex(owner), first(1)
    {
    }

    CHost& host;
    lua_State* L;
    CustomLuaVariable* self;   // the object as the method's class sees it
    CustomLuaVariable* record; // the object's own userdata block
    int ownerIndex;            // stack or upvalue index of the owning userdata, 0 for none
    int first;                 // index of the first argument

    // Remembers that argument index (absolute) was built as a temporary.
    void NoteTemporary(int index, size_t position);
    // The queue position of argument k's temporary (k from 1), or NoTemporary.
    size_t TemporaryOf(int k) const;

private:
    uint32_t m_Noted = 0; // bit k - 1: argument k has a temporary
    size_t m_Temporary[MaxArguments];
};

namespace i
{
// Base of every named declaration: short and full dotted name.
class DeclaratedClass
{
public:
    explicit DeclaratedClass(const char* name) : m_ShortName(name), m_FullName(name) {}
    virtual ~DeclaratedClass() = default;
    DeclaratedClass(const DeclaratedClass&) = delete;
    DeclaratedClass& operator=(const DeclaratedClass&) = delete;

    CompactString m_ShortName;
    CompactString m_FullName;
};

class GenericMethodPolicy
{
public:
    virtual ~GenericMethodPolicy() = default;
    // False refuses the call (reported): nothing is called.
    virtual bool Before(CallContext& call) const;
    virtual int After(CallContext& call, int results) const;
};

// Ownership transfer: -1 the returned object (Lua takes it over), 0 the object
// the method runs on, k > 0 argument k (the engine takes it over). An
// argument object that Lua does not own is refused: the engine would own it
// twice. After the call the script's handle of an adopted object that is not
// reference counted is null: the engine may free the object at any time.
class AdoptPolicy : public GenericMethodPolicy
{
public:
    explicit AdoptPolicy(int index) : m_Index(index) {}
    bool Before(CallContext& call) const override;
    int After(CallContext& call, int results) const override;
    int m_Index;
};

// Lifetime: the value at dependent keeps the value at owner alive (indices
// as AdoptPolicy's: -1 the result, 0 the object, k > 0 argument k). A new
// XML element keeps its writer, a view the object it looks into.
class KeepAlivePolicy : public GenericMethodPolicy
{
public:
    KeepAlivePolicy(int dependent, int owner) : m_Dependent(dependent), m_Owner(owner) {}
    int After(CallContext& call, int results) const override;
    int m_Dependent;
    int m_Owner;
};

// The policies of one declaration, run in order; absent when empty.
struct PolicyList
{
    static constexpr int Capacity = 4;
    const GenericMethodPolicy* items[Capacity];
    int count;

    bool RunBefore(CallContext& call) const;
    int RunAfter(CallContext& call, int results) const;
};

class GenericFunction : public DeclaratedClass
{
public:
    // CallIfFits without the look through the object's table of virtuals:
    // what a dispatcher that found the overload by its arity calls.
    typedef int (*FitCallFn)(const GenericFunction& function, CallContext& call);
    // The function's own entry for a call that its name's dispatcher found it
    // for by the count of arguments (set is the name's overload set):
    // matched, guarded and called in one piece.
    typedef int (*ArityEntryFn)(lua_State* L, const void* set, const GenericFunction& function);
    GenericFunction(const char* name, MatcherFn matcher, SignatureFn signature, PolicyList* policies,
                    int parameters, SlotEntry entry = nullptr, FitCallFn callIfFits = &VirtualCallIfFits,
                    ArityEntryFn arityEntry = nullptr)
        : DeclaratedClass(name), m_Matcher(matcher), m_Signature(signature), m_Policies(policies),
          m_ParameterCount(parameters), m_Entry(entry), m_CallIfFits(callIfFits), m_ArityEntry(arityEntry)
    {
    }
    // Reads the arguments, calls and pushes the result, the policies around
    // it (i::RunGuarded); the result count.
    virtual int Call(CallContext& call) const = 0;
    // Matches the arguments, whose count the caller found to be the
    // parameters' count, and calls when they fit; NoMatch when not.
    virtual int CallIfFits(CallContext& call) const
    {
        return m_Matcher(call.L, 1, 0, true) < ScoreUnusable ? Call(call) : NoMatch;
    }

    MatcherFn m_Matcher;
    SignatureFn m_Signature;
    PolicyList* m_Policies;
    int m_ParameterCount;
    // The function's own entry while it is its name's only overload, called
    // from the name's entry slot with the overload set; null for none.
    SlotEntry m_Entry;
    // Times the engine function was reached (its arguments read).
    mutable uint64_t m_Calls = 0;
    FitCallFn m_CallIfFits;
    // Null for none (a function with policies).
    ArityEntryFn m_ArityEntry;

private:
    static int VirtualCallIfFits(const GenericFunction& function, CallContext& call)
    {
        return function.CallIfFits(call);
    }
};

class GenericMethod
{
public:
    GenericMethod(const char* name, bool isConst, bool operands, MatcherFn matcher, SignatureFn signature,
                  PolicyList* policies, int parameters, lua_CFunction entry = nullptr,
                  SlotEntry slotEntry = nullptr)
        : m_IsConst(isConst), m_SelfFirst(operands), m_Name(name), m_Matcher(matcher), m_Signature(signature),
          m_Policies(policies), m_ParameterCount(parameters), m_Entry(entry), m_SlotEntry(slotEntry)
    {
    }
    virtual ~GenericMethod() = default;
    GenericMethod(const GenericMethod&) = delete;
    GenericMethod& operator=(const GenericMethod&) = delete;
    // As GenericFunction::Call, on the object call.self.
    virtual int Call(CallContext& call) const = 0;
    // As GenericFunction::CallIfFits; a method that is not const never fits
    // a const object.
    virtual int CallIfFits(CallContext& call) const
    {
        return (!call.self->isConst || m_IsConst) && m_Matcher(call.L, 1, 0, true) < ScoreUnusable
                   ? Call(call)
                   : NoMatch;
    }

    uint8_t m_IsConst;   // callable on const objects
    uint8_t m_SelfFirst; // an operator: every operand, the object included, is matched from argument 1
    const char* m_Name;
    MatcherFn m_Matcher;
    SignatureFn m_Signature;
    PolicyList* m_Policies;
    int m_ParameterCount; // the Lua arguments it takes (an operator: every operand)
    // The value of the method when it is its name's only overload on the
    // object's own class (upvalues as LuaMethodCallProxieFunction's); null
    // for none.
    lua_CFunction m_Entry;
    // The same, called from an entry slot with the method's MethodSlot: it
    // reads neither the look-up entry nor the host from the state.
    SlotEntry m_SlotEntry;
    // Times the engine function was reached on a live object (its arguments read).
    mutable uint64_t m_Calls = 0;
};

// What the entry slot of a method's values hands its slot entry: the method
// and the host of the state that holds the values.
struct MethodSlot
{
    const GenericMethod* method;
    CHost* host;
};

// A new engine object from the arguments at call.first, or null (reported).
typedef void* (*CreateFn)(CallContext& call);
class GenericConstructor;
// Reads the arguments from call.first as it matches them and makes the
// object (GenericClass::ConstructWith); NoMatch, nothing made, when they do
// not fit.
typedef int (*FitConstructFn)(GenericClass& cls, CallContext& call, const GenericConstructor& constructor);

class GenericConstructor
{
public:
    GenericConstructor(const ClassKey& key, MatcherFn matcher, SignatureFn signature, CreateFn create,
                       PolicyList* policies, bool isExplicit, int parameters)
        : m_Key(key), m_Matcher(matcher), m_Signature(signature), m_Create(create), m_Policies(policies),
          m_Explicit(isExplicit), m_ParameterCount(parameters)
    {
    }

    const ClassKey& m_Key;
    MatcherFn m_Matcher;
    SignatureFn m_Signature;
    CreateFn m_Create;
    PolicyList* m_Policies;
    uint8_t m_Explicit; // never used to convert an argument implicitly
    int m_ParameterCount;
    // Objects it made, also implicitly for an argument.
    mutable uint64_t m_Calls = 0;
    // For parameters read as they are matched, and no policies: the
    // constructor's road when it is the only one of its arity, called with
    // as many arguments as it has parameters; else null.
    FitConstructFn m_ConstructIfFits = nullptr;
};

class GenericMember
{
public:
    virtual ~GenericMember() = default;
    // Pushes the value; result count.
    virtual int PerformIndexOperator(CallContext& call, CustomLuaVariable* owner) const = 0;
    // Assigns the value at valueIndex; reports what it refuses.
    virtual int PerformNewIndexOperator(CallContext& call, CustomLuaVariable* owner,
                                        int valueIndex) const = 0;
};

class GenericConstant : public DeclaratedClass
{
public:
    explicit GenericConstant(const char* name) : DeclaratedClass(name) {}
    // Pushes the value; the count pushed (0 after a report).
    virtual int Push(CHost& host, lua_State* L) const = 0;
};

typedef void* (*PointerCastFn)(void* object);

// Lets an object of one class stand for another: an up-cast (a holder to its
// object) or, adding a down-cast, an inheritance step.
class ClassConvertAdapter
{
public:
    ClassConvertAdapter(const ClassKey& target, PointerCastFn up) : m_Target(target), m_Up(up) {}
    virtual ~ClassConvertAdapter() = default;
    ClassConvertAdapter(const ClassConvertAdapter&) = delete;
    ClassConvertAdapter& operator=(const ClassConvertAdapter&) = delete;

    const ClassKey& GetTargetType() const { return m_Target; }
    GenericClass* GetTargetGenericClass(CHost& host);
    void* ConvertUp(void* p) const { return m_Up ? m_Up(p) : nullptr; }
    virtual bool CanConvertDown() const = 0;
    virtual void* ConvertDown(void* p) const = 0;
    // The down-cast that trusts the object to be of the derived class.
    virtual void* ConvertDownUnchecked(void* p) const = 0;
    virtual bool InheritsConstants() const = 0;

private:
    const ClassKey& m_Target;
    PointerCastFn m_Up;
    GenericClass* m_TargetClass = nullptr;
};

class ClassUpCastConvertAdapter : public ClassConvertAdapter
{
public:
    using ClassConvertAdapter::ClassConvertAdapter;
    bool CanConvertDown() const override { return false; }
    void* ConvertDown(void*) const override { return nullptr; }
    void* ConvertDownUnchecked(void*) const override { return nullptr; }
    bool InheritsConstants() const override { return false; }
};

class ClassInheritanceConvertAdapter : public ClassConvertAdapter
{
public:
    ClassInheritanceConvertAdapter(const ClassKey& target, PointerCastFn up, PointerCastFn down,
                                   PointerCastFn uncheckedDown)
        : ClassConvertAdapter(target, up), m_Down(down), m_UncheckedDown(uncheckedDown)
    {
    }
    bool CanConvertDown() const override { return true; }
    void* ConvertDown(void* p) const override { return m_Down ? m_Down(p) : nullptr; }
    void* ConvertDownUnchecked(void* p) const override
    {
        return m_UncheckedDown ? m_UncheckedDown(p) : nullptr;
    }
    bool InheritsConstants() const override { return true; }

private:
    PointerCastFn m_Down;
    PointerCastFn m_UncheckedDown; // null for a virtual base
};
} // namespace i
} // namespace raderero
