/*
 * Runs one Lua state for the engine: gives it memory from the script pool, puts bound classes,
 * functions and constants into its globals, calls script functions and turns Lua errors into
 * reported text. Declarations reach Lua through Declare, which walks or makes the namespace tables
 * under a protected call; calls into scripts go through CallLua or ProtectedCall between EnterLua
 * and LeaveLua. Both ways take a mark first and unwind to it on failure, because an error skips
 * the bookkeeping of the frames it leaves. The stack of running hosts and the declaring host are
 * shared by all hosts, so pushes and pops must pair up.
 */
#include "script/host.h"

#include "core/blockpool.h"
#include "core/textconvert.h"
#include "script/convert.h"
#include "script/dispatch.h"
#include "script/entryslots.h"
#include "script/genericclass.h"
#include "script/integers.h"
#include "script/interrupt.h"
#include "script/metaguard.h"
#include "script/scriptpool.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace raderero
{
namespace
{
// The host stack: the top entry is the host of the running call; each entry
// remembers the declaring host it replaced.
CHost* g_HostStack[CHost::HostStackSize];
CHost* g_SavedDeclaring[CHost::HostStackSize];
// Index of the top entry: -1 when no host runs, 0 with one host.
int g_HostDepth = -1;
// PushHost makes its host the declaring one and PopHost restores the one saved at the same depth.
CHost* g_Declaring = nullptr;

// Size of ReportError's stack buffer: longer messages are cut at 4095 characters.
const size_t BaseErrorSize = 4096;

// The memory a host keeps for its bound calls: a sixteenth of the arena, at
// least 64 KiB.
size_t ReserveSize()
{
    // A 16 MiB arena gives 1 MiB; at 1 MiB the sixteenth is exactly 64 KiB, so smaller arenas get
    // that floor.
    return std::max<size_t>(ScriptPoolGetSize() / 16, size_t(64) << 10);
}

// Last stop for an error raised outside a protected call: after it returns, Lua ends the process.
// The type is tested first because lua_tostring would convert a number in place; anything but a
// string prints as "?".
int Panic(lua_State* L)
{
    const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "?";
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", text);
    return 0;
}

size_t RoundUp8(size_t n)
{
    // 13 becomes 20 and is masked down to 16; 16 becomes 23 and stays 16.
    return (n + 7) & ~size_t(7);
}

// Walks a dotted path from the globals; leaves the value (or nothing) on the
// stack. Intermediate values must be tables or full userdata.
int PathLookup(lua_State* L)
{
    const char* path = lua_tostring(L, 1);
    if (!path)
        return 0;
    // Each round replaces the container by the value found in it, so the walk needs the same few
    // stack slots however deep the path is.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    while (true)
    {
        const char* dot = std::strchr(path, '.');
        size_t length = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
        // Gives up silently; CallLua and IsLuaNameDefined report such a part beforehand through
        // IsUsablePath.
        if (length > CHost::PathPartLimit)
            return 0;
        int type = lua_type(L, -1);
        if (type != LUA_TTABLE && type != LUA_TUSERDATA)
            return 0;
        lua_pushlstring(L, path, length);
        // Not a raw read: __index runs, so members of userdata are found, and an error may be
        // raised. Callers therefore run this function inside a protected call.
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (!dot)
            return lua_isnil(L, -1) ? 0 : 1;
        path = dot + 1;
    }
}

// A full collection wrapped as a C function, so that Collect can run it under lua_pcall and catch
// what a finalizer raises.
int CollectEntry(lua_State* L)
{
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

// A class table's __call: upvalue 1 is the class, upvalue 2 its metatable
// once an object was made through it (GenericClass::CreateConstructed).
int ConstructorBody(CHost& host, lua_State* L)
{
    i::GenericClass* cls = static_cast<i::GenericClass*>(lua_touserdata(L, lua_upvalueindex(1)));
    return cls->ConstructorCallDispatcher(host, L);
}
} // namespace

CHost* CHost::s_Calling = nullptr;

size_t CHost::ContainerElementLimit(size_t elementSize)
{
    // Without a calling host the default budget applies. The result is at least 1, so an element
    // larger than the budget still fits once: 1000 bytes give 41 elements of 24 bytes, and 1
    // element of 4000. A zero size counts as 1.
    const size_t bytes = s_Calling ? s_Calling->m_ContainerBytes : DefaultContainerBytes;
    return std::max<size_t>(1, bytes / std::max<size_t>(1, elementSize));
}

size_t CHost::TextUnitLimit(size_t unitSize)
{
    if (unitSize == 1)
        return ReserveSize();
    // Wide texts convert only below the engine's conversion buffer.
    return std::min(ReserveSize() / 3, bw::misc::ConversionBufferUnits - 1);
}

unsigned NextClassIndex()
{
    // Numbers run densely from 0, which lets m_ByIndex be a plain vector. The counter is atomic so
    // that two types first used on different threads can't get the same index.
    static std::atomic<unsigned> next{0};
    return next++;
}

// index is a Lua stack index, while TemporaryOf takes an argument number from 1. With first = 2,
// the value at index 3 goes to slot 1 and is read back by TemporaryOf(2). Indices outside the
// argument window are ignored.
void CallContext::NoteTemporary(int index, size_t position)
{
    int slot = index - first;
    if (slot >= 0 && slot < MaxArguments)
    {
        m_Temporary[slot] = position;
        // The bit marks the slot as filled, so m_Temporary needs no clearing and position 0 stays
        // a valid value.
        m_Noted |= 1u << slot;
    }
}

size_t CallContext::TemporaryOf(int k) const
{
    int slot = k - 1;
    if (slot < 0 || slot >= MaxArguments || !(m_Noted & (1u << slot)))
        return NoTemporary;
    return m_Temporary[slot];
}

// Tells the bindings' own userdata from those of other libraries: null unless the type, block
// size, magic number and anchor state all agree.
CustomLuaVariable* ToRecord(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA)
        return nullptr;
    // The size is tested before the magic number is read, since a foreign block may be too short
    // to hold one.
    size_t size = lua_objlen(L, index);
    if (size != sizeof(CustomLuaVariable) && size != sizeof(AnchoredLuaVariable))
        return nullptr;
    CustomLuaVariable* record = static_cast<CustomLuaVariable*>(lua_touserdata(L, index));
    // The anchor state must match the size: a plain record has AnchorNone and the larger one has
    // not. AnchorOf and NullObjectText rely on this when they cast to AnchoredLuaVariable.
    if (record->magic != CustomLuaVariableMagic ||
        (record->anchor != AnchorNone) != (size != sizeof(*record)))
        return nullptr;
    CheckAnchor(record);
    return record;
}

const ElementAnchor* AnchorOf(const CustomLuaVariable* record)
{
    if (!record || record->anchor != AnchorLive)
        return nullptr;
    return &reinterpret_cast<const AnchoredLuaVariable*>(record)->anchor;
}

// Gives a predicate without its subject. Only a record whose anchor is gone gets the "no longer
// exists" wording; any other is simply null.
const char* NullObjectText(const CustomLuaVariable& record)
{
    if (record.anchor != AnchorGone)
        return "is null";
    const ElementAnchor& anchor = reinterpret_cast<const AnchoredLuaVariable&>(record).anchor;
    return anchor.holds ? "no longer exists in its container" : "no longer exists";
}

CHost::CHost()
    : m_State(nullptr), m_Arena(nullptr), m_KeepersRef(LUA_NOREF), m_PathLookupRef(LUA_NOREF), m_CallDepth(0),
      m_HasPendingError(false), m_Closing(false), m_Notified(false)
{
    // The pool is shared by the hosts, so only the first one to need it sets it up.
    if (!ScriptPoolIsReady())
        ScriptPoolInit(ScriptPoolGetSize());
    // Passing this as the allocator's user data is what lets FromState find the host. Allocate is
    // called before lua_newstate returns, so the members it reads must be set by then.
    m_State = lua_newstate(&CHost::Allocate, this);
    if (!m_State)
    {
        std::fprintf(stderr, "raderero: can't create a Lua state: the script memory is exhausted\n");
        return;
    }
    lua_atpanic(m_State, &Panic);
    InstallInterruptHook(m_State);
    // Creating tables and references can run out of memory; outside a protected call that would
    // end in Panic.
    if (lua_cpcall(
            m_State,
            [](lua_State* L) -> int
            {
                CHost* host = static_cast<CHost*>(lua_touserdata(L, 1));
                // Values that depend on an owner (member references,
                // iterators) keep it alive: weak keys, strong values.
                NewWeakTable(L, "k");
                host->m_KeepersRef = luaL_ref(L, LUA_REGISTRYINDEX);
                lua_pushcfunction(L, &PathLookup);
                host->m_PathLookupRef = luaL_ref(L, LUA_REGISTRYINDEX);
                lua_pushcfunction(L, &CollectEntry);
                host->m_CollectRef = luaL_ref(L, LUA_REGISTRYINDEX);
                host->RegisterBuiltins();
                return 0;
            },
            this) != 0)
    {
        std::fprintf(stderr, "raderero: can't set up a Lua state: the script memory is exhausted\n");
        // A null m_State marks a host that couldn't be set up; RunProtected and CallLua return
        // false for it.
        lua_close(m_State);
        m_State = nullptr;
        return;
    }
    TakeReserve();
}

// The order matters. Listeners run while the state is still open; closing it runs finalizers,
// which may still need classes, functions and their slots. Only then can the slots, the declared
// objects and finally their memory go.
CHost::~CHost()
{
    NotifyDestroy();
    CloseState();
    for (const auto& named : m_Functions)
        if (named.second.slot >= 0)
            i::ReleaseEntrySlot(named.second.slot);
    DestroyTemporaries(0);
    // Newest first, so that an object goes before the earlier ones it may refer to, and before the
    // arena blocks are freed.
    for (auto it = m_Destructibles.rbegin(); it != m_Destructibles.rend(); ++it)
        it->destroy(it->object);
    bw::core::BlockPoolFree(m_Arena);
    for (void* p : m_LargeDeclarations)
        std::free(p);
}

void CHost::CloseState()
{
    // Set before lua_close, so that a finalizer it runs can't start a script function: CallLua
    // refuses while closing.
    m_Closing = true;
    if (m_State)
    {
        lua_close(m_State);
        m_State = nullptr;
    }
    // Given back only after the close, since an allocation in a finalizer's bound call may still
    // need it.
    MyFree(m_Reserve);
    m_Reserve = nullptr;
}

void CHost::NotifyDestroy()
{
    if (m_Notified)
        return;
    // The flag is set and the list swapped out before the first listener runs: a listener may then
    // add or remove listeners, or cause a second notification, without disturbing the loop. One
    // added now isn't called.
    m_Notified = true;
    std::vector<Listener> listeners;
    listeners.swap(m_Listeners);
    for (const Listener& l : listeners)
        l.listener(this, l.context);
}

void CHost::AddDestroyListener(DestroyListener listener, void* context)
{
    m_Listeners.push_back(Listener{listener, context});
}

// Removes the first matching pair only; a listener added twice must be removed twice.
void CHost::RemoveDestroyListener(DestroyListener listener, void* context)
{
    for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it)
    {
        if (it->listener == listener && it->context == context)
        {
            m_Listeners.erase(it);
            return;
        }
    }
}

// The allocator belongs to the whole Lua state, so this works for a coroutine's lua_State as well,
// with no registry look-up.
CHost* CHost::FromState(lua_State* L)
{
    void* host = nullptr;
    lua_getallocf(L, &host);
    return static_cast<CHost*>(host);
}

// Inside a bound call the text is kept and becomes a Lua error when the call finishes; outside one
// it goes to stderr at once.
void CHost::ReportError(const char* format, ...)
{
    char text[BaseErrorSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (m_CallDepth > 0)
    {
        // The first error wins, since later ones are often its consequences.
        if (!m_HasPendingError)
        {
            m_PendingError = text;
            m_HasPendingError = true;
        }
        return;
    }
    std::fprintf(stderr, "%s%s", text, text[0] && text[std::strlen(text) - 1] == '\n' ? "" : "\n");
}

// The 0 is a result count, so a bound call can return it directly; FinishWithError then raises the
// pending text.
int CHost::ReportException(const char* what)
{
    if (what)
        ReportError("C++ exception: %s\n", what);
    else
        ReportError("C++ exception of an unknown type\n");
    return 0;
}

// Lua's allocator: size 0 frees, anything else allocates or resizes. When a bound call can't grow
// a block, the reserve is freed and the request tried once more, so the C++ frames of that call
// can finish before the error is raised.
void* CHost::Allocate(void* ud, void* block, size_t oldSize, size_t size)
{
    if (size == 0)
    {
        MyFree(block);
        return nullptr;
    }
    void* p = MyRealloc(block, size);
    CHost* host = static_cast<CHost*>(ud);
    // Outside bound calls Lua raises its memory error: only Lua's frames are
    // in between. A bound call gets the reserve instead.
    if (p || size <= oldSize || host->m_CallDepth == 0 || !host->m_Reserve)
        return p;
    MyFree(host->m_Reserve);
    host->m_Reserve = nullptr;
    host->m_MemoryShort = true;
    // Remembers which call ran short, for FinishWithError and Unwind to compare with.
    host->m_ShortDepth = host->m_CallDepth;
    return MyRealloc(block, size);
}

// Turns the end of a bound call into its result count, or -1 with the error value on the stack. If
// the call at depth 1 took the reserve, a finalizer's call ending at depth 2 still returns its own
// result or error; the memory error waits for depth 1. A shortage outranks a pending error.
int CHost::FinishWithError(lua_State* L, int depth, int results)
{
    // Raised by the call that took the reserve, not by a finalizer run
    // inside it: that error would jump over the call's frames.
    if (m_MemoryShort && depth == m_ShortDepth)
        return PushMemoryError(L);
    return m_HasPendingError ? PushPendingError(L) : results;
}

int CHost::PushMemoryError(lua_State* L)
{
    m_MemoryShort = false;
    m_HasPendingError = false;
    m_PendingError.clear();
    // This error is raised as plain text, so the protected call won't report LUA_ERRMEM. The flag
    // tells Failed to recover memory all the same.
    m_Recover = true;
    lua_pushliteral(L, "not enough memory");
    return -1;
}

// Brings the host back to a mark after an error left the frames above it: their depth decrements
// and temporary clean-up never ran.
void CHost::Unwind(const Unwinding& mark)
{
    m_CallDepth = mark.depth;
    DestroyTemporaries(mark.temporaries);
    // An error pending before the mark belongs to an outer call still running and must survive;
    // one that appeared since then went with the failed call.
    if (!mark.pending)
    {
        m_HasPendingError = false;
        m_PendingError.clear();
    }
    // The call that ran short is among those abandoned, so FinishWithError won't see its depth
    // again. The shortage becomes a request for recovery.
    if (m_MemoryShort && m_ShortDepth > mark.depth)
    {
        m_MemoryShort = false;
        m_Recover = true;
    }
}

// The raising host's error, on the stack for lua_error; -1.
int CHost::PushPendingError(lua_State* L)
{
    m_HasPendingError = false;
    lua_pushlstring(L, m_PendingError.data(), m_PendingError.size());
    m_PendingError.clear();
    return -1;
}

// On false nothing was pushed, so PopHost must not follow.
bool CHost::PushHost()
{
    if (g_HostDepth + 1 >= HostStackSize)
    {
        ReportError("CHost::PushHost: error - more than %d nested hosts.\n", HostStackSize);
        return false;
    }
    ++g_HostDepth;
    g_HostStack[g_HostDepth] = this;
    g_SavedDeclaring[g_HostDepth] = g_Declaring;
    g_Declaring = this;
    return true;
}

void CHost::PopHost()
{
    if (g_HostDepth < 0)
        return;
    g_Declaring = g_SavedDeclaring[g_HostDepth];
    --g_HostDepth;
}

// Makes this host the running one for a script call; each success needs one LeaveLua.
bool CHost::EnterLua()
{
    if (!PushHost())
        return false;
    // PushHost also made this host the declaring one. Running a script must not redirect
    // declarations, so the former one is put back at once.
    g_Declaring = g_SavedDeclaring[g_HostDepth];
    EnterScript();
    return true;
}

void CHost::LeaveLua()
{
    LeaveScript();
    PopHost();
}

CHost* CHost::GetTopHost()
{
    return g_HostDepth >= 0 ? g_HostStack[g_HostDepth] : nullptr;
}
CHost* CHost::GetDeclaringHost()
{
    return g_Declaring;
}
int CHost::GetHostDepth()
{
    return g_HostDepth;
}

i::GenericClass* CHost::FindGenericClassByType(const ClassKey& key) const
{
    return key.index < m_ByIndex.size() ? m_ByIndex[key.index] : nullptr;
}

i::GenericClass* CHost::FindGenericClassByName(const CompactString& name) const
{
    auto it = m_ByName.find(name);
    return it == m_ByName.end() ? nullptr : it->second;
}

void CHost::RegisterClass(i::GenericClass* cls)
{
    unsigned index = cls->GetTypeInfo().index;
    if (index >= m_ByIndex.size())
        m_ByIndex.resize(index + 1, nullptr);
    m_ByIndex[index] = cls;
    // The last class to take a name owns it, while an earlier class of another type stays
    // reachable by its index. HeldClass looks in both places for that reason.
    m_ByName[cls->m_FullName] = cls;
}

void CHost::AddTemporary(void* object, void (*deleter)(void*))
{
    m_Temporaries.push_back(Temporary{object, deleter});
}

void CHost::DestroyNewerTemporaries(size_t mark)
{
    while (m_Temporaries.size() > mark)
    {
        Temporary last = m_Temporaries.back();
        // Removed from the list before its deleter runs, so a deleter that changes the list can't
        // meet the same entry again.
        m_Temporaries.pop_back();
        if (last.deleter)
            last.deleter(last.object);
    }
}

void CHost::ReleaseTemporary(size_t position)
{
    // Only the deleter is dropped. The entry stays in place because other temporaries are known by
    // their positions.
    if (position < m_Temporaries.size())
        m_Temporaries[position].deleter = nullptr;
}

// Memory for declared objects. During a registration it comes from a separate pool, which
// EndRegistration either appends to the arena or frees whole. Throws std::bad_alloc when nothing
// is left.
void* CHost::DeclarationAlloc(size_t bytes)
{
    // Multiples of 8 keep every object of the chain 8-byte aligned.
    bytes = RoundUp8(bytes);
    if (void* p = bw::core::BlockPoolAlloc(m_Registering ? m_Pending : m_Arena, ArenaBlockSize, bytes))
        return p;
    // Larger than a block's room: a block of its own.
    void* p = std::malloc(bytes);
    if (!p)
        throw std::bad_alloc();
    m_LargeDeclarations.push_back(p);
    return p;
}

void CHost::AddDestructible(void* object, void (*destroy)(void*))
{
    m_Destructibles.push_back(Destructible{object, destroy});
}

void CHost::BeginRegistration()
{
    // Registrations nest; only the outermost one records the marks that EndRegistration returns
    // to.
    if (m_Registering++ > 0)
        return;
    m_PendingDestructibles = m_Destructibles.size();
    m_PendingLarge = m_LargeDeclarations.size();
    m_PendingKept = false;
}

void CHost::EndRegistration()
{
    if (m_Registering == 0 || --m_Registering > 0)
        return;
    // One kept class or overload keeps the whole pool, duplicates included, since blocks can't be
    // split between kept and dropped objects.
    if (m_PendingKept)
    {
        bw::core::BlockPoolAppend(m_Arena, m_Pending);
        return;
    }
    // Nothing the registration made is the state's: no class, overload or
    // Lua value refers to its objects.
    for (size_t k = m_Destructibles.size(); k-- > m_PendingDestructibles;)
        m_Destructibles[k].destroy(m_Destructibles[k].object);
    m_Destructibles.erase(m_Destructibles.begin() + static_cast<std::ptrdiff_t>(m_PendingDestructibles),
                          m_Destructibles.end());
    for (size_t k = m_PendingLarge; k < m_LargeDeclarations.size(); ++k)
        std::free(m_LargeDeclarations[k]);
    m_LargeDeclarations.resize(m_PendingLarge);
    bw::core::BlockPoolFree(m_Pending);
}

bool CHost::RunProtected(lua_CFunction fn, void* ud)
{
    if (!m_State)
        return false;
    // Taken before the call, so that Failed can drop exactly what the call added.
    const Unwinding mark = Mark();
    int status = lua_cpcall(m_State, fn, ud);
    if (status == 0)
        return true;
    Failed(mark, status);
    ReportErrorValue(m_State);
    return false;
}

// Returns the pcall status. On failure the error value stays on the stack for the caller to report
// or pop.
int CHost::Collect(lua_State* L)
{
    // The function is made once: a full arena has no room for a new one.
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_CollectRef);
    return lua_pcall(L, 0, 0, 0);
}

void CHost::CollectGarbage(lua_State* L)
{
    const Unwinding mark = Mark();
    int status = Collect(L);
    if (status == 0)
        return;
    Failed(mark, status);
    ReportErrorValue(L);
}

// Calls the function below its arguments on the stack and reports its error instead of raising it,
// as a collection can start in the middle of unrelated code. Memory isn't recovered here; a
// shortage noted by Unwind is left to a later Failed.
void CHost::CallFinalizer(lua_State* L, int arguments)
{
    const Unwinding mark = Mark();
    if (lua_pcall(L, arguments, 0, 0) == 0)
        return;
    Unwind(mark);
    const int depth = m_CallDepth;
    // With depth 0 the error is printed. At the real depth it would become the pending error of
    // whatever bound call the collection interrupted.
    m_CallDepth = 0;
    ReportErrorValue(L);
    m_CallDepth = depth;
}

void CHost::Failed(const Unwinding& mark, int status)
{
    Unwind(mark);
    if (status == LUA_ERRMEM || m_Recover)
    {
        m_Recover = false;
        // Collect first, then take the reserve back: in a full arena there is no room for it until
        // the garbage is gone.
        RecoverMemory();
        TakeReserve();
    }
}

void CHost::RecoverMemory()
{
    // What the failed call left behind is garbage now; without this a full
    // arena would refuse the next call as well.
    if (Collect(m_State) != 0)
        lua_pop(m_State, 1);
}

// Pops the error value in each case. The type is tested exactly, so a number isn't converted to a
// string in place.
void CHost::ReportErrorValue(lua_State* L)
{
    int type = lua_type(L, -1);
    if (IsInterruption(L, -1))
        ; // logged where the script was stopped
    else if (type == LUA_TSTRING)
        ReportError("%s", lua_tostring(L, -1));
    else if (type == LUA_TNUMBER)
        ReportError("%.14g", lua_tonumber(L, -1));
    else
        ReportError("(error object is a %s value)", lua_typename(L, type));
    lua_pop(L, 1);
}

void CHost::TakeReserve()
{
    if (!m_Reserve)
        m_Reserve = MyAlloc(ReserveSize());
}

// Expects the function and its arguments on the stack, as lua_pcall does. On a Lua error the error
// value is left there for the caller.
int CHost::ProtectedCall(int arguments, int results)
{
    TakeReserve();
    if (!EnterLua())
    {
        // The function and its arguments are removed, so NotRun leaves neither results nor an
        // error value.
        lua_pop(m_State, arguments + 1);
        return NotRun;
    }
    const Unwinding mark = Mark();
    int status = lua_pcall(m_State, arguments, results, 0);
    LeaveLua();
    if (status != 0)
        Failed(mark, status);
    return status;
}

int CHost::CallLuaEntry(lua_State* L)
{
    LuaCall* call = static_cast<LuaCall*>(lua_touserdata(L, 1));
    CHost* host = FromState(L);
    // Clears only the light userdata; the LuaCall itself lives in the C++ caller's frame.
    lua_settop(L, 0);
    // The look-up function comes from the registry rather than being made anew, which would need
    // memory a full arena may lack.
    lua_rawgeti(L, LUA_REGISTRYINDEX, host->m_PathLookupRef);
    lua_pushstring(L, call->name);
    lua_call(L, 1, 1);
    if (lua_isnil(L, -1))
        return 0;
    // Set before the arguments are pushed, so CallLua can tell a missing function from one that
    // failed.
    call->found = true;
    int arguments = call->pushArguments(*host, L, call->arguments);
    lua_call(L, arguments, call->takeResult ? 1 : 0);
    // The result must be read here: lua_cpcall discards this function's stack on return.
    if (call->takeResult)
        call->takeResult(*host, L, call->result);
    return 0;
}

bool CHost::CallLua(LuaCall& call)
{
    if (!m_State || m_Closing || !IsUsablePath(call.name))
        return false;
    call.found = false;
    if (!EnterLua())
        return false;
    bool ran = RunProtected(&CallLuaEntry, &call);
    LeaveLua();
    // Only a missing function is reported here. If the call raised an error, RunProtected has
    // already reported it.
    if (ran && !call.found)
    {
        ReportError("CallLuaFunction: error - can't find function %s.", call.name);
        return false;
    }
    return ran;
}

// The number a result stands for: a boolean is 0 or 1; false for any other
// value, which is reported.
bool CHost::TopResultNumber(double& number)
{
    // The exact type counts, so a numeric string such as "12" is refused although lua_tonumber
    // would accept it.
    int type = lua_type(m_State, -1);
    if (type == LUA_TBOOLEAN)
        number = lua_toboolean(m_State, -1) ? 1.0 : 0.0;
    else if (type == LUA_TNUMBER)
        number = lua_tonumber(m_State, -1);
    else
    {
        ReportError("CallLuaFunction: return value can't be converted to desired type.");
        return false;
    }
    return true;
}

bool CHost::PopBoolResult()
{
    double number = 0;
    // 0.5 gives false, -1.2 gives true and NaN gives false. The value is popped in both outcomes.
    bool result = TopResultNumber(number) && (number >= 1.0 || number <= -1.0); // truncated, then != 0
    lua_pop(m_State, 1);
    return result;
}

int CHost::PopIntResult()
{
    double number = 0;
    int result = 0;
    // A wrong type was reported by TopResultNumber already; this report is for a number that
    // ToScriptInteger refuses.
    if (TopResultNumber(number) && !ToScriptInteger(number, result))
        ReportError("CallLuaFunction: return value can't be converted to desired type.");
    lua_pop(m_State, 1);
    return result;
}

// Records owner as the value for dependent, so the owner can't be collected while the dependent
// lives. A second call for the same dependent replaces its former owner. Does nothing unless both
// are full userdata.
void CHost::KeepAlive(lua_State* L, int dependent, int owner)
{
    if (lua_type(L, dependent) != LUA_TUSERDATA || lua_type(L, owner) != LUA_TUSERDATA)
        return;
    // Relative indices are made absolute before the pushes below move the top: with 5 values, -2
    // becomes 4. Pseudo-indices are left as they are.
    dependent = dependent < 0 && dependent > LUA_REGISTRYINDEX ? lua_gettop(L) + dependent + 1 : dependent;
    owner = owner < 0 && owner > LUA_REGISTRYINDEX ? lua_gettop(L) + owner + 1 : owner;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_KeepersRef);
    lua_pushvalue(L, dependent);
    lua_pushvalue(L, owner);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// True leaves exactly the value on the stack; false leaves the stack as it was. A look-up error
// counts as not found and isn't reported.
bool PushLuaValueByPath(lua_State* L, const char* path)
{
    if (!path)
        return false;
    int top = lua_gettop(L);
    if (!lua_checkstack(L, 4))
        return false;
    lua_pushcfunction(L, &PathLookup);
    lua_pushstring(L, path);
    if (lua_pcall(L, 1, 1, 0) != 0 || lua_isnil(L, -1))
    {
        lua_settop(L, top);
        return false;
    }
    return true;
}

bool CHost::IsUsablePath(const char* path)
{
    for (const char* part = path;;)
    {
        const char* dot = std::strchr(part, '.');
        const size_t length = dot ? static_cast<size_t>(dot - part) : std::strlen(part);
        if (length > PathPartLimit)
        {
            // The set remembers each part already reported, so a script name asked for repeatedly
            // gives one message, not a flood.
            if (m_LongPathParts.insert(std::string(part, length)).second)
                ReportError(
                    "CHost: error - the script name %.64s... has a part of %zu characters, longer than "
                    "%zu: nothing can be found under it.\n",
                    path, length, PathPartLimit);
            return false;
        }
        if (!dot)
            return true;
        part = dot + 1;
    }
}

bool CHost::IsLuaNameDefined(const char* path)
{
    struct Job
    {
        const char* path;
        bool defined;
    } job{path, false};
    if (!path || !m_State || !IsUsablePath(path))
        return false;
    // PushLuaValueByPath protects the look-up, but pushing the function and path can itself run
    // out of memory, hence the outer protected call. It also discards the value found.
    RunProtected(
        [](lua_State* L) -> int
        {
            Job* asked = static_cast<Job*>(lua_touserdata(L, 1));
            asked->defined = PushLuaValueByPath(L, asked->path);
            return 0;
        },
        &job);
    return job.defined;
}

// Lists each overload as an entry of its own. Names and signatures go in as C strings, with the
// call counts as they stand now.
std::vector<CHost::Callable> CHost::ListCallables()
{
    std::vector<Callable> all;
    for (const auto& set : m_Functions)
        for (const i::GenericFunction* f : set.second.functions)
            all.push_back(Callable{Callable::Function, "", f->m_FullName.c_str(), f->m_ParameterCount,
                                   f->m_Signature(*this).c_str(), false, f->m_Calls});
    std::vector<const i::GenericClass*> seen;
    for (const i::GenericClass* cls : m_ByIndex)
    {
        // A class is registered under every key it was declared for once.
        if (!cls || std::find(seen.begin(), seen.end(), cls) != seen.end())
            continue;
        seen.push_back(cls);
        const std::string owner = cls->m_FullName.c_str();
        for (const i::GenericConstructor* c : cls->Constructors())
            all.push_back(Callable{Callable::Constructor, owner, cls->m_ShortName.c_str(),
                                   c->m_ParameterCount, c->m_Signature(*this).c_str(), false, c->m_Calls});
        for (const i::GenericClass::MethodEntry& m : cls->Methods())
            all.push_back(Callable{Callable::Method, owner, m.name, m.method->m_ParameterCount,
                                   m.method->m_Signature(*this).c_str(), m.method->m_IsConst != 0,
                                   m.method->m_Calls});
        for (const i::GenericClass::OperatorEntry& op : cls->Operators())
            all.push_back(Callable{Callable::Operator, owner, i::OperatorNames[op.op],
                                   op.method->m_ParameterCount, op.method->m_Signature(*this).c_str(),
                                   op.method->m_IsConst != 0, op.method->m_Calls});
    }
    return all;
}

// Declarations.

void NamespaceDeclaration::Prefix(CompactString& fullName) const
{
    // Names grow from the inside out: "Button" added to "ui" becomes "ui.Button", and adding "ui"
    // to "game" makes it "game.ui.Button".
    if (!m_Name.empty())
        fullName = m_Name.ConcatCStr(".").Concat(fullName);
}

NamespaceDeclaration& NamespaceDeclaration::Create(const char* name)
{
    return *CHost::NewDeclaration<NamespaceDeclaration>(name);
}

NamespaceDeclaration& NamespaceDeclaration::AddClass(i::GenericClass* cls)
{
    Prefix(cls->m_FullName);
    m_Classes.push_back(cls);
    return *this;
}

NamespaceDeclaration& NamespaceDeclaration::AddFunction(i::GenericFunction* function)
{
    Prefix(function->m_FullName);
    m_Functions.push_back(function);
    return *this;
}

NamespaceDeclaration& NamespaceDeclaration::AddConstant(i::GenericConstant* constant)
{
    Prefix(constant->m_FullName);
    m_Constants.push_back(constant);
    return *this;
}

// The entries already carry the nested name, so each gains only this namespace's prefix. An empty
// nested namespace adds nothing.
NamespaceDeclaration& NamespaceDeclaration::AddNamespace(NamespaceDeclaration& nested)
{
    for (i::GenericClass* cls : nested.m_Classes)
        AddClass(cls);
    for (i::GenericFunction* function : nested.m_Functions)
        AddFunction(function);
    for (i::GenericConstant* constant : nested.m_Constants)
        AddConstant(constant);
    // Emptied so that its entries can't be declared a second time through the nested object.
    nested.Clear();
    return *this;
}

void NamespaceDeclaration::Clear()
{
    m_Classes.clear();
    m_Functions.clear();
    m_Constants.clear();
}

namespace
{
// Carries the arguments of Declare or DeclareFunction through lua_cpcall's single pointer; exactly
// one of batch and function is set.
struct DeclareJob
{
    CHost* host;
    NamespaceDeclaration* batch;
    i::GenericFunction* function;
};
} // namespace

int CHost::DeclareEntry(lua_State* L)
{
    DeclareJob* job = static_cast<DeclareJob*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    // A C++ exception must not travel through Lua's C frames, so it is caught and reported on this
    // side.
    try
    {
        if (job->batch)
            job->host->DeclareInLua(*job->batch);
        else
            job->host->DeclareFunctionInLua(job->function);
    }
    catch (const std::exception& e)
    {
        job->host->ReportError("CHost::Declare: C++ exception: %s\n", e.what());
    }
    return 0;
}

void CHost::Declare(NamespaceDeclaration& batch)
{
    DeclareJob job{this, &batch, nullptr};
    RunProtected(&DeclareEntry, &job);
    // Cleared even when the declaration failed, so declaring the same batch again adds none of its
    // entries twice.
    batch.Clear();
}

void CHost::DeclareFunction(i::GenericFunction* function)
{
    DeclareJob job{this, nullptr, function};
    RunProtected(&DeclareEntry, &job);
}

void CHost::DeclareInLua(NamespaceDeclaration& batch)
{
    // The batch's own namespace exists as a table, even with nothing in it.
    std::string leaf;
    // WalkToParent makes every table before the last dot. With ".*" added, "game.ui" becomes
    // "game.ui.*", so both game and game.ui are made; the leaf "*" itself isn't used.
    if (!batch.m_Name.empty() && WalkToParent(batch.m_Name.ConcatCStr(".*"), leaf))
        lua_pop(m_State, 1);
    for (i::GenericClass* cls : batch.m_Classes)
        DeclareClass(cls);
    for (i::GenericFunction* function : batch.m_Functions)
        DeclareFunctionInLua(function);
    for (i::GenericConstant* constant : batch.m_Constants)
        DeclareConstant(constant);
}

// Leaves the table that holds the last segment on the stack; tables are made
// where the path is nil.
bool CHost::WalkToParent(const CompactString& fullName, std::string& leaf)
{
    lua_State* L = m_State;
    const char* path = fullName.c_str();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    while (const char* dot = std::strchr(path, '.'))
    {
        std::string segment(path, static_cast<size_t>(dot - path));
        lua_getfield(L, -1, segment.c_str());
        if (lua_isnil(L, -1))
        {
            lua_pop(L, 1);
            lua_newtable(L);
            // The copy is consumed by lua_setfield, which leaves the new table on top for the next
            // step.
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, segment.c_str());
        }
        else if (!lua_istable(L, -1) && lua_type(L, -1) != LUA_TUSERDATA)
        {
            ReportError("CHost::Declare: error - can't declare %s: %s holds a %s.\n", fullName.c_str(),
                        segment.c_str(), luaL_typename(L, -1));
            lua_pop(L, 2);
            return false;
        }
        lua_remove(L, -2);
        path = dot + 1;
    }
    leaf = path;
    return true;
}

// Finds a class the state already has that cls merely declares again: the same type index, full
// name and shape, but another object. Null when cls is new or differs in any of these.
i::GenericClass* CHost::HeldClass(i::GenericClass& cls) const
{
    // Under its name, or (for a name another class took later) under its type.
    i::GenericClass* const candidates[] = {FindGenericClassByName(cls.m_FullName),
                                           FindGenericClassByType(cls.GetTypeInfo())};
    for (i::GenericClass* held : candidates)
        if (held && held != &cls && held->GetTypeInfo().index == cls.GetTypeInfo().index &&
            held->m_FullName == cls.m_FullName && held->SameShape(cls))
            return held;
    return nullptr;
}

void CHost::DeclareClass(i::GenericClass* cls)
{
    std::string leaf;
    if (!WalkToParent(cls->m_FullName, leaf))
        return;
    // Must come before HeldClass, because SameShape compares sealed classes.
    cls->Seal();
    if (i::GenericClass* held = HeldClass(*cls))
    {
        // The state's own class stays; its table comes back where a script
        // took it away.
        RegisterClass(held);
        lua_getfield(m_State, -1, leaf.c_str());
        const bool present = lua_istable(m_State, -1);
        lua_pop(m_State, 1);
        if (!present)
            CreateClassTable(held, leaf);
        lua_pop(m_State, 1);
        return;
    }
    cls->BuildConversionTable(*this);
    RegisterClass(cls);
    // From here Lua and the indices refer to cls, so EndRegistration must not free it.
    m_PendingKept = true;
    CreateClassTable(cls, leaf);
    lua_pop(m_State, 1);
}

void CHost::CreateClassTable(i::GenericClass* cls, const std::string& name)
{
    lua_State* L = m_State;
    if (name.empty())
        return;
    // A table already under the name is extended, not replaced, so nested names declared earlier
    // stay reachable.
    lua_getfield(L, -1, name.c_str());
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
    }
    else if (!lua_istable(L, -1))
    {
        ReportError("CHost::Declare: error - can't declare class %s: the name holds a %s.\n",
                    cls->m_FullName.c_str(), luaL_typename(L, -1));
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, "__RADERERO_LUANAMESPACEDESCRIPTIONTAG");
    lua_pushstring(L, cls->m_FullName.c_str());
    lua_rawset(L, -3);
    if (!lua_getmetatable(L, -1))
        lua_newtable(L);
    if (cls->HasConstructors())
    {
        lua_pushstring(L, "__call");
        lua_pushlightuserdata(L, cls);
        // Upvalue 2 starts as nil; CreateConstructed fills it in when the first object is made.
        lua_pushnil(L);
        lua_pushcclosure(L, cls->ConstructorFunction(*this, &Entry<&ConstructorBody>), 2);
        lua_rawset(L, -3);
    }
    lua_setmetatable(L, -2);
    cls->PushConstants(*this, L);
    lua_setfield(L, -2, name.c_str());
}

namespace
{
// What the entries and the dispatcher read of a set that has grown.
void IndexOverloads(CHost::OverloadSet& set)
{
    std::vector<int> takers;
    for (const i::GenericFunction* f : set.functions)
    {
        const size_t arity = static_cast<size_t>(f->m_ParameterCount);
        if (takers.size() <= arity)
            takers.resize(arity + 1, 0);
        ++takers[arity];
    }
    set.single = set.functions.size() == 1 ? set.functions.front() : nullptr;
    set.byArity.assign(takers.size(), CHost::OverloadSet::ArityEntry{nullptr, nullptr, nullptr});
    for (i::GenericFunction* f : set.functions)
        if (takers[static_cast<size_t>(f->m_ParameterCount)] == 1)
            set.byArity[static_cast<size_t>(f->m_ParameterCount)] = {f, f->m_CallIfFits, f->m_ArityEntry};
}

// The C function of a name: an entry slot of the set's own (the set is its
// data) that calls a single overload's own entry or, for a name with more,
// the dispatcher; closures made before see the new overload too. Once every
// slot is taken, the dispatcher reading the set from its upvalue.
lua_CFunction EntryOf(CHost::OverloadSet& set, const i::GenericFunction& function)
{
    // A single overload may use its own entry directly; as soon as a second one exists, the choice
    // has to go through the dispatcher.
    const i::SlotEntry entry = set.single && function.m_Entry ? function.m_Entry : &i::DispatchOverloads;
    if (set.slot < 0)
        set.slot = i::AcquireEntrySlot(entry, &set);
    else
        i::SetEntrySlot(set.slot, entry);
    return set.slot >= 0 ? i::EntrySlotFunction(set.slot) : &i::LuaGlobalFunctionDispatcher;
}
} // namespace

void CHost::DeclareFunctionInLua(i::GenericFunction* function)
{
    std::string leaf;
    if (!WalkToParent(function->m_FullName, leaf))
        return;
    // The set's address goes into closures and the entry slot, so the set must not move when
    // m_Functions grows.
    OverloadSet& overloads = m_Functions[function->m_FullName];
    overloads.host = this;
    // A second declaration of an overload leaves the first in place; the
    // name comes back where a script took it away.
    for (const i::GenericFunction* declared : overloads.functions)
        if (declared->m_Matcher == function->m_Matcher)
        {
            lua_getfield(m_State, -1, leaf.c_str());
            const bool present = !lua_isnil(m_State, -1);
            lua_pop(m_State, 1);
            if (!present)
            {
                lua_pushlightuserdata(m_State, &overloads);
                lua_pushcclosure(m_State, EntryOf(overloads, *overloads.functions.front()), 1);
                lua_setfield(m_State, -2, leaf.c_str());
            }
            lua_pop(m_State, 1);
            return;
        }
    overloads.functions.push_back(function);
    m_PendingKept = true;
    IndexOverloads(overloads);
    // The set is upvalue 1 too, for the dispatcher that reads it there.
    lua_pushlightuserdata(m_State, &overloads);
    lua_pushcclosure(m_State, EntryOf(overloads, *function), 1);
    lua_setfield(m_State, -2, leaf.c_str());
    lua_pop(m_State, 1);
}

void CHost::DeclareConstant(i::GenericConstant* constant)
{
    std::string leaf;
    if (!WalkToParent(constant->m_FullName, leaf))
        return;
    // WalkToParent also accepts userdata as a parent, but the raw store below works on tables
    // only.
    if (!lua_istable(m_State, -1))
    {
        ReportError("CHost::Declare: error - can't declare constant %s in a %s.\n",
                    constant->m_FullName.c_str(), luaL_typename(m_State, -1));
        lua_pop(m_State, 1);
        return;
    }
    lua_pushstring(m_State, leaf.c_str());
    // Push reports how many values it left. With 1, name and value go into the table; otherwise
    // only the name is there to pop.
    if (constant->Push(*this, m_State) == 1)
        lua_rawset(m_State, -3);
    else
        lua_pop(m_State, 1);
    lua_pop(m_State, 1);
}
} // namespace raderero
