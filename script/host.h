// The binding host: one Lua state with its registries of bound classes and
// global functions, the declaration arena, the temporaries of the running
// call and the error road. Bound C functions reach the host of their state.
#pragma once

#include "script/declarations.h"

#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace bw
{
namespace core
{
struct BlockPoolBlock;
}
} // namespace bw

namespace raderero
{
class NamespaceDeclaration;

class CHost
{
public:
    // Bound the nesting of hosts: registrations inside script calls inside
    // script calls and so on.
    static constexpr int HostStackSize = 32;
    static constexpr size_t ArenaBlockSize = 32768;

    CHost();
    virtual ~CHost();
    CHost(const CHost&) = delete;
    CHost& operator=(const CHost&) = delete;

    // The error road of the library. This host raises the text as a Lua error
    // when the reporting call returns to Lua (outside a call into the engine
    // it goes to standard error); a derived host may report and carry on.
    // Every caller returns right after reporting.
    virtual void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    lua_State* GetState() const { return m_State; }
    // The host that owns a state (also for its coroutines).
    static CHost* FromState(lua_State* L);

    // Declaring: the host becomes the current declaring host and the top of
    // the host stack. False (reported) when the stack is full.
    bool PushHost();
    void PopHost();
    static CHost* GetTopHost();
    static CHost* GetDeclaringHost();
    static int GetHostDepth();
    // The host on the stack for the length of a call into Lua, without
    // becoming the declaring host. False (reported) when the stack is full.
    bool EnterLua();
    void LeaveLua();

    i::GenericClass* FindGenericClassByType(const ClassKey& key) const;
    i::GenericClass* FindGenericClassByName(const CompactString& name) const;

    // Objects built by implicit conversion while a call's arguments are read.
    size_t GetTemporaryCount() const { return m_Temporaries.size(); }
    void AddTemporary(void* object, void (*deleter)(void*));
    // Destroys the newest temporaries until mark remain.
    void DestroyTemporaries(size_t mark)
    {
        if (m_Temporaries.size() > mark)
            DestroyNewerTemporaries(mark);
    }
    // The engine took the temporary over: it is dropped without deletion.
    void ReleaseTemporary(size_t position);

    // Memory for declaration objects from the current declaring host's
    // arena; objects made with NewDeclaration are destroyed with the host.
    void* DeclarationAlloc(size_t bytes);
    // A registration's declarations (Registration brackets them; they nest):
    // what it declares that the state holds already (a class of the same
    // type, name and shape, an overload of the same name and parameters)
    // keeps the state's own, and when nothing was new the registration's
    // objects and their memory go at its end. Declaring an API into a state
    // again therefore keeps no new class, look-up entry or block.
    void BeginRegistration();
    void EndRegistration();
    // The declaration objects the host keeps.
    size_t GetDeclarationCount() const { return m_Destructibles.size(); }
    template <class T, class... A> static T* NewDeclaration(A&&... args);

    void Declare(NamespaceDeclaration& batch);
    void DeclareFunction(i::GenericFunction* function);
    // Whether a dotted path resolves, from the globals, to a non-nil value.
    // A path with a part longer than 255 characters names nothing: that is
    // reported once per such part.
    bool IsLuaNameDefined(const char* path);
    static constexpr size_t PathPartLimit = 255;

    // Everything of this state that scripts can call: its global functions
    // and the constructors, methods and operators of its classes, each with
    // its parameter texts (for listings, and for suites that call them all).
    struct Callable
    {
        enum Kind
        {
            Function,
            Constructor,
            Method,
            Operator
        };
        Kind kind;
        std::string owner; // the class's full name; empty for a function
        std::string name;  // full name of a function, else the short one
        int parameters;
        std::string parameterTexts;
        bool isConst;
        // Times it ran so far: a function or constructor, a method on a
        // live object with arguments it could read.
        uint64_t calls;
    };
    std::vector<Callable> ListCallables();

    // Calls the global Lua function at a dotted path (callluafunction.h).
    template <class R = void, class... A> R CallLuaFunction(const char* name, const A&... args);
    // The result on top as a bool, or as an int truncated toward zero (a
    // boolean is 0 or 1); popped. Any other value is reported and gives
    // false or 0.
    bool PopBoolResult();
    int PopIntResult();

    // One call of a global Lua function, made in protected mode: look-up,
    // arguments, call and result all run under Lua's protection.
    struct LuaCall
    {
        const char* name;
        int (*pushArguments)(CHost& host, lua_State* L, const void* arguments);
        const void* arguments;
        // Reads the result on top into result and pops it; null for no result.
        void (*takeResult)(CHost& host, lua_State* L, void* result);
        void* result;
        bool found;
    };
    // True when the function ran; a missing function or an error is reported.
    bool CallLua(LuaCall& call);
    // Runs fn(L) with ud as its light userdata argument in protected mode;
    // a Lua error is reported. True on success.
    bool RunProtected(lua_CFunction fn, void* ud);

    // A full collection on the running thread L in protected mode; an error
    // of a finalizer is reported.
    void CollectGarbage(lua_State* L);
    // Calls the function under its arguments on L in protected mode, as a
    // finalizer run by the collector: an error is reported at once, never
    // raised by a bound call that the collector stepped in, and dropped.
    void CallFinalizer(lua_State* L, int arguments);

    // The userdata at dependent keeps the value at owner alive.
    void KeepAlive(lua_State* L, int dependent, int owner);

    // Told once when the host starts to go away, before its state closes;
    // engine objects that keep the state forget it there.
    typedef void (*DestroyListener)(CHost* host, void* context);
    void AddDestroyListener(DestroyListener listener, void* context);
    void RemoveDestroyListener(DestroyListener listener, void* context);

    // A bound C function's body run as a Lua C function: C++ exceptions
    // become reports, and this host's error is raised as a Lua error once the
    // body has returned.
    typedef int (*BoundaryBody)(CHost& host, lua_State* L);
    template <BoundaryBody Body> static int Entry(lua_State* L)
    {
        return FromState(L)->GuardOrRaise(L, Body);
    }
    // Runs body(host, L) under the boundary; -1 when an error is to be raised
    // (the message is on the stack). The caller then calls lua_error.
    // Guard, and the error raised: what a Lua C function returns.
    template <class Body> __attribute__((always_inline)) int GuardOrRaise(lua_State* L, Body body)
    {
        const int results = Guard(L, body);
        return results < 0 ? lua_error(L) : results;
    }
    template <class Body> int Guard(lua_State* L, Body body)
    {
        ++m_CallDepth;
        CHost* const calling = s_Calling;
        s_Calling = this;
        int results;
        try
        {
            results = body(*this, L);
        }
        catch (const std::exception& e)
        {
            results = ReportException(e.what());
        }
        catch (...)
        {
            results = ReportException(nullptr);
        }
        s_Calling = calling;
        const int depth = m_CallDepth--;
        if (__builtin_expect(m_MemoryShort | m_HasPendingError, false))
            return FinishWithError(L, depth, results);
        return results;
    }

    // The host whose bound call runs now (the innermost), or null.
    static CHost* GetCallingHost() { return s_Calling; }

    // What one container (or string) that a script sizes may hold at most,
    // in bytes of its elements: a count from a script never allocates
    // without bound. 64 MiB unless set.
    static constexpr size_t DefaultContainerBytes = size_t(64) << 20;
    void SetContainerByteLimit(size_t bytes) { m_ContainerBytes = bytes; }
    size_t GetContainerByteLimit() const { return m_ContainerBytes; }
    // The elements of that size that the calling host's containers hold at most.
    static size_t ContainerElementLimit(size_t elementSize);
    // The units of that size (1 narrow, else wide) that a string a script
    // makes holds at most: as a Lua string (a wide unit up to 3 bytes of
    // UTF-8) it fits the memory a bound call keeps in reserve, and a wide
    // one still converts.
    static size_t TextUnitLimit(size_t unitSize);

    // The overloads of each global function, by full name.
    struct OverloadSet
    {
        CHost* host;
        std::vector<i::GenericFunction*> functions;
        // By a count of arguments: the one overload that takes that many
        // and its call, or null when none or several do.
        struct ArityEntry
        {
            i::GenericFunction* function;
            i::GenericFunction::FitCallFn callIfFits;
            i::GenericFunction::ArityEntryFn enter;
        };
        std::vector<ArityEntry> byArity;
        // The function while it is the only one, else null.
        i::GenericFunction* single = nullptr;
        // The entry slot whose C function calls the set's entry, -1 for none;
        // given back when the host goes.
        int slot = -1;
        const ArityEntry* OnlyOfArity(int arguments) const
        {
            const size_t n = static_cast<size_t>(arguments);
            return n < byArity.size() && byArity[n].function ? &byArity[n] : nullptr;
        }
    };

protected:
    // The Lua call that a derived host makes (loading, running): the host on
    // the stack, the memory recovered after a memory error. The Lua result,
    // with the error value on top; NotRun (already reported, nothing pushed)
    // when the host stack is full.
    static constexpr int NotRun = -1;
    int ProtectedCall(int arguments, int results);
    // Derived hosts close the state first in their destructor.
    void CloseState();
    // Tells the destroy listeners (once).
    void NotifyDestroy();
    // Reports the error value on top of the stack (any type) and pops it.
    void ReportErrorValue(lua_State* L);
    bool IsClosing() const { return m_Closing; }

private:
    friend class NamespaceDeclaration;
    struct Temporary
    {
        void* object;
        void (*deleter)(void*);
    };
    struct Destructible
    {
        void* object;
        void (*destroy)(void*);
    };
    struct Listener
    {
        DestroyListener listener;
        void* context;
    };

    // What a Lua error that jumps out of bound calls leaves undone: their
    // call depth, their temporaries and an error they had not raised yet.
    struct Unwinding
    {
        int depth;
        size_t temporaries;
        bool pending;
    };
    Unwinding Mark() const { return Unwinding{m_CallDepth, m_Temporaries.size(), m_HasPendingError}; }
    void Unwind(const Unwinding& mark);
    // After a protected call ended in an error of status: unwound, and the
    // memory recovered after a memory error.
    void Failed(const Unwinding& mark, int status);
    // The state's allocator (ud is the host). A bound call that finds the
    // arena full gets the host's reserve, and its memory error is raised once
    // its body has returned, when no C++ object of the call is left for the
    // error to jump over. The reserve is taken anew after the recovery.
    static void* Allocate(void* ud, void* block, size_t oldSize, size_t size);
    int PushMemoryError(lua_State* L);
    // The end of a guarded call at depth that left a memory shortage or a
    // pending error: the error to raise (-1), or results when it is not
    // this call's to raise.
    int FinishWithError(lua_State* L, int depth, int results);
    // Takes the reserve when the host has none (and the arena has room).
    void TakeReserve();
    // A full collection in protected mode; the Lua status, with the error on top.
    int Collect(lua_State* L);

    void RegisterBuiltins();
    // False, reported once per part, for a path with a part beyond the limit.
    bool IsUsablePath(const char* path);
    bool TopResultNumber(double& number);
    void DestroyNewerTemporaries(size_t mark);
    int ReportException(const char* what);
    int PushPendingError(lua_State* L);
    void RegisterClass(i::GenericClass* cls);
    void AddDestructible(void* object, void (*destroy)(void*));
    static int CallLuaEntry(lua_State* L);
    void ReportCallError(int status);
    void RecoverMemory();

    static int DeclareEntry(lua_State* L);
    void DeclareInLua(NamespaceDeclaration& batch);
    void DeclareClass(i::GenericClass* cls);
    // The class the state holds for one of the same type, full name and
    // shape, or null.
    i::GenericClass* HeldClass(i::GenericClass& cls) const;
    void DeclareFunctionInLua(i::GenericFunction* function);
    void DeclareConstant(i::GenericConstant* constant);
    bool WalkToParent(const CompactString& fullName, std::string& leaf);
    void CreateClassTable(i::GenericClass* cls, const std::string& name);

    lua_State* m_State;
    std::vector<i::GenericClass*> m_ByIndex;
    std::map<CompactString, i::GenericClass*> m_ByName;
    std::map<CompactString, OverloadSet> m_Functions;
    std::vector<Temporary> m_Temporaries; // used as a stack
    std::vector<Destructible> m_Destructibles;
    std::vector<Listener> m_Listeners;
    std::set<std::string> m_LongPathParts; // reported already
    bw::core::BlockPoolBlock* m_Arena;
    std::vector<void*> m_LargeDeclarations;
    // The running registration: its depth, its own blocks, where its objects
    // begin and whether the state keeps any of them.
    int m_Registering = 0;
    bw::core::BlockPoolBlock* m_Pending = nullptr;
    size_t m_PendingDestructibles = 0;
    size_t m_PendingLarge = 0;
    bool m_PendingKept = false;
    int m_KeepersRef;
    int m_PathLookupRef;
    int m_CollectRef = LUA_NOREF;
    int m_CallDepth;
    size_t m_ContainerBytes = DefaultContainerBytes;
    static CHost* s_Calling;
    bool m_HasPendingError;
    std::string m_PendingError;
    bool m_Closing;
    bool m_Notified;
    void* m_Reserve = nullptr;
    bool m_MemoryShort = false; // a bound call used the reserve
    int m_ShortDepth = 0;       // the call depth of that call
    bool m_Recover = false;     // a memory error was raised by a bound call
};

// A declaration batch: classes, functions and constants under a namespace
// name (dotted names nest: "bw.lua").
class NamespaceDeclaration
{
public:
    static NamespaceDeclaration& Create(const char* name);

    NamespaceDeclaration& AddClass(i::GenericClass* cls);
    NamespaceDeclaration& AddFunction(i::GenericFunction* function);
    NamespaceDeclaration& AddConstant(i::GenericConstant* constant);
    // Takes over every item of a nested batch, which is then empty.
    NamespaceDeclaration& AddNamespace(NamespaceDeclaration& nested);

    explicit NamespaceDeclaration(const char* name) : m_Name(name) {}

private:
    friend class CHost;
    void Prefix(CompactString& fullName) const;
    // Forgets the items once another batch or the host has them.
    void Clear();

    std::vector<i::GenericClass*> m_Classes;
    std::vector<i::GenericFunction*> m_Functions;
    std::vector<i::GenericConstant*> m_Constants;
    CompactString m_Name;
};

// A registration function's bracket: PushHost and BeginRegistration on
// entry, EndRegistration and PopHost on exit.
class Registration
{
public:
    explicit Registration(CHost& host) : m_Host(host), m_Pushed(host.PushHost())
    {
        if (m_Pushed)
            m_Host.BeginRegistration();
    }
    ~Registration()
    {
        if (m_Pushed)
        {
            m_Host.EndRegistration();
            m_Host.PopHost();
        }
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    bool Active() const { return m_Pushed; }

private:
    CHost& m_Host;
    bool m_Pushed;
};

// Destroys the temporaries of one call when it ends, also by an exception.
class TemporaryObjectsGuard
{
public:
    explicit TemporaryObjectsGuard(CHost& host) : m_Mark(host.GetTemporaryCount()), m_Host(host) {}
    ~TemporaryObjectsGuard() { m_Host.DestroyTemporaries(m_Mark); }
    TemporaryObjectsGuard(const TemporaryObjectsGuard&) = delete;
    TemporaryObjectsGuard& operator=(const TemporaryObjectsGuard&) = delete;

private:
    size_t m_Mark;
    CHost& m_Host;
};

// Pushes the value a dotted path names; false (nothing pushed) when it is nil.
bool PushLuaValueByPath(lua_State* L, const char* path);

template <class T, class... A> T* CHost::NewDeclaration(A&&... args)
{
    CHost* host = GetDeclaringHost();
    if (!host)
        throw std::logic_error("raderero: a declaration was made with no declaring host");
    T* object = new (host->DeclarationAlloc(sizeof(T))) T(std::forward<A>(args)...);
    host->AddDestructible(object, [](void* p) { static_cast<T*>(p)->~T(); });
    return object;
}
} // namespace raderero
