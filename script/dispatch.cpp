/*
 * Picks and runs the C++ callable behind a Lua call to a bound function, method, operator or
 * constructor, and writes an error report when no overload fits or several tie. Functions, methods
 * and constructors first try the single overload whose parameter count equals the number of
 * arguments; a miss there falls back to scoring the candidates with Choose. Operators go straight
 * to scoring, the left operand's class before the right's. A CallContext carries the host, the Lua
 * state, the first argument's slot and the object's record to the call and to the policies, which
 * adjust ownership and lifetime around it. A reported mismatch leaves the script with 0 results.
 */
#include "script/dispatch.h"

#include "script/genericclass.h"
#include "script/host.h"

#include <cstdio>

namespace raderero
{
namespace
{
// How many candidates a function report may list. Choice stores them in an array of
// MemberListLimit items, so a limit handed to Choose must not exceed that.
const size_t FunctionListLimit = 19;
const size_t MemberListLimit = 49;
const size_t FunctionTextLimit = 4096;
const size_t MemberTextLimit = 65536;
// Counts characters without the terminator, hence the LineLimit + 1 buffer in MethodLine.
const size_t LineLimit = 511;

// The result of one scoring pass. It points into the caller's array of items, so that array must
// not be changed or moved while the choice is in use.
template <class Item> struct Choice
{
    // Starting at the unusable score makes unusable items tie with it, which is how they end up in
    // the list when nothing fits.
    int best = ScoreUnusable;
    const Item* collected[MemberListLimit];
    size_t count = 0;
};

// The unique lowest score wins; ties (and, when nothing fits, every
// candidate) are collected up to the limit for the report.
template <class Item, class Score>
void Choose(const Item* items, size_t n, size_t limit, Score score, Choice<Item>& choice)
{
    // Scores of unusable, 3, 3 first collect the unusable item, then restart the list at the first
    // 3, then add the second: best is 3 and count is 2, an ambiguity. A later 2 would restart the
    // list again and win alone.
    for (size_t k = 0; k < n; ++k)
    {
        int s = score(items[k]);
        if (s < choice.best)
        {
            choice.best = s;
            choice.collected[0] = &items[k];
            choice.count = 1;
        }
        else if (s == choice.best && choice.count < limit)
            choice.collected[choice.count++] = &items[k];
    }
}

// A count of 1 is not enough: a single unusable candidate is collected too, so the score has to be
// tested as well. The count shows a tie only because the limits are above 1.
template <class Item> bool Chosen(const Choice<Item>& choice)
{
    return choice.best < ScoreUnusable && choice.count == 1;
}

// The two Callee overloads let OnlyOfArity read the parameter count from method entries and from
// constructor pointers alike.
const i::GenericMethod* Callee(const i::GenericClass::MethodEntry& entry)
{
    return entry.method;
}
const i::GenericConstructor* Callee(const i::GenericConstructor* constructor)
{
    return constructor;
}

// The one overload that takes arguments arguments, when only one does: the
// others cannot fit (each takes its own count of arguments). Null when none
// or several do.
template <class Item> const Item* OnlyOfArity(const Item* items, size_t n, int arguments)
{
    const Item* only = nullptr;
    for (size_t k = 0; k < n; ++k)
    {
        if (Callee(items[k])->m_ParameterCount != arguments)
            continue;
        if (only)
            return nullptr;
        only = &items[k];
    }
    return only;
}

// Meant for a choice that Chosen has refused: a best score below unusable can then only mean a
// tie.
const char* Cause(int best)
{
    return best >= ScoreUnusable ? "no one can be used" : "ambiguity";
}

// Cuts the line that crosses the limit instead of dropping it: with a limit of 4096 and 4090
// characters present, 6 more are added and later lines add nothing.
void AppendLimited(std::string& text, const std::string& line, size_t limit)
{
    if (text.size() < limit)
        text.append(line, 0, limit - text.size());
}

// Multiplies in 64 bits and clamps, so a large score can't overflow int, and an unusable one stays
// exactly ScoreUnusable, the value Choose and Chosen compare with.
int Scaled(int score, int multiplier)
{
    if (score >= ScoreUnusable)
        return ScoreUnusable;
    long long s = static_cast<long long>(score) * multiplier;
    return s >= ScoreUnusable ? ScoreUnusable : static_cast<int>(s);
}

std::string MethodLine(CHost& host, const i::GenericMethod* method, const char* name)
{
    CompactString signature = method->m_Signature(host);
    char line[LineLimit + 1];
    // A long signature is truncated to LineLimit characters. The const suffix and the line break
    // are added afterwards, so truncation can't remove them.
    std::snprintf(line, sizeof(line), "%s(%s)", name, signature.c_str());
    std::string text(line);
    if (method->m_IsConst && !method->m_SelfFirst)
        text += " const";
    return text + "\n";
}

} // namespace

std::string DescribeLuaValue(lua_State* L, int index)
{
    switch (lua_type(L, index))
    {
    case LUA_TNIL:
        return "* lua type: nil";
    case LUA_TBOOLEAN:
        return "* boolean";
    case LUA_TLIGHTUSERDATA:
        return "* raw pointer";
    case LUA_TNUMBER:
        return "* number";
    case LUA_TSTRING:
        return "* string";
    case LUA_TTABLE:
        return "* table";
    case LUA_TUSERDATA:
        // ToRecord gives null for userdata it does not accept as a bound object; such a value is
        // described as unknown, not read as a record.
        if (CustomLuaVariable* record = ToRecord(L, index))
        {
            std::string line = std::string("* custom class: ") + (record->isConst ? "const " : "") +
                               record->cls->m_FullName.c_str();
            return line.substr(0, LineLimit);
        }
        return "* unknown";
    default:
        return "* unknown";
    }
}

// Lists the values from first to the top of the stack, one per line. A negative first counts from
// the top: with 5 values, -2 becomes 4.
std::string DescribeLuaArguments(lua_State* L, int first)
{
    int top = lua_gettop(L);
    if (first < 0)
        first = top + first + 1;
    // Zero, or a negative index reaching below the stack, starts at the first value: with 2
    // values, -5 becomes -2 and then 1.
    if (first < 1)
        first = 1;
    std::string text;
    for (int index = first; index <= top; ++index)
        text += DescribeLuaValue(L, index) + "\n";
    return text.empty() ? "None\n" : text;
}

// A key without a registered class still gives printable text, with the const prefix if asked for,
// so signatures can be written for unregistered types.
CompactString DescribeClassType(CHost& host, const ClassKey& key, bool isConst)
{
    i::GenericClass* cls = host.FindGenericClassByType(key);
    CompactString name = cls ? cls->m_FullName : CompactString("unknown type");
    return isConst ? CompactString("const ").Concat(name) : name;
}

namespace i
{
void ReportCallException(CHost& host, const char* name, const char* what)
{
    // A null what selects the wording for exceptions that carry no message.
    if (what)
        host.ReportError("%s: C++ exception: %s\n", name, what);
    else
        host.ReportError("%s: C++ exception of an unknown type\n", name);
}

// Policies.

bool GenericMethodPolicy::Before(CallContext&) const
{
    return true;
}
int GenericMethodPolicy::After(CallContext&, int results) const
{
    return results;
}

// Gives up the script's ownership before the call. Index 0 is the object itself, a positive index
// is an argument counted from 1, and -1 is the result, which has nothing to do until After.
// Returning false makes RunBefore stop and pass the refusal on.
bool AdoptPolicy::Before(CallContext& call) const
{
    if (m_Index == 0 && call.record)
        call.record->owned = 0;
    else if (m_Index > 0)
    {
        // Arguments are counted from call.first: for a constructor whose class table is still at
        // slot 1, first is 2 and argument 1 is slot 2.
        int index = call.first + m_Index - 1;
        CustomLuaVariable* record = lua_gettop(call.L) >= index ? ToRecord(call.L, index) : nullptr;
        // An argument that is missing or is not a bound object has no record whose ownership could
        // change, so the call goes on.
        if (!record)
            return true;
        // A holder given for the object keeps its own: the object passes
        // through the holder's counted reference, not through the holder.
        if (record->cls->IsHolder())
            return true;
        // A counted object is shared by its count; anything else would be the engine's twice.
        if (!record->owned && !record->cls->Hooks().refCount)
        {
            call.host.ReportError(
                "AdoptPolicy: can't take over argument %d: the %s is not the script's own.\n", m_Index,
                record->cls->m_FullName.c_str());
            return false;
        }
        record->owned = 0;
    }
    return true;
}

// Completes the transfer once the call has returned: a single result becomes the script's own,
// while an adopted argument is let go. The result count passes through unchanged.
int AdoptPolicy::After(CallContext& call, int results) const
{
    if (m_Index == -1 && results == 1)
    {
        CustomLuaVariable* record = ToRecord(call.L, -1);
        // A record that is already owned is left alone, so no further counted reference is taken
        // for it here.
        if (record && !record->owned)
        {
            record->owned = 1;
            const ObjectHooks& hooks = record->cls->Hooks();
            // Lua's ownership of a counted object is one counted reference.
            if (!record->held && hooks.Hold(record->object))
                record->held = 1;
        }
    }
    else if (m_Index > 0 && call.TemporaryOf(m_Index) != CallContext::NoTemporary)
        call.host.ReleaseTemporary(call.TemporaryOf(m_Index));
    else if (m_Index > 0)
    {
        // The engine may free what it took over at any time: the script's
        // handle lets go of it (a counted object stays, held by its count).
        int index = call.first + m_Index - 1;
        // Before has cleared owned on an adopted plain object. A holder skipped there may still be
        // owned, and the test below then keeps its object pointer.
        CustomLuaVariable* record = lua_gettop(call.L) >= index ? ToRecord(call.L, index) : nullptr;
        if (record && !record->owned && !record->held && !record->cls->Hooks().refCount)
            record->object = nullptr;
    }
    return results;
}

namespace
{
// The stack index of a policy's value: 0 when there is none.
int PolicyIndex(const CallContext& call, int index, int results)
{
    // The result is on top of the stack only when the call returned exactly one value; with none
    // or several there is no slot to name.
    if (index == -1)
        return results == 1 ? lua_gettop(call.L) : 0;
    if (index == 0)
        return call.ownerIndex;
    int argument = call.first + index - 1;
    return argument <= lua_gettop(call.L) ? argument : 0;
}
} // namespace

int KeepAlivePolicy::After(CallContext& call, int results) const
{
    int dependent = PolicyIndex(call, m_Dependent, results);
    int owner = PolicyIndex(call, m_Owner, results);
    // With either side absent there is nothing to tie together, for example when the call returned
    // no value or an argument was left out.
    if (dependent != 0 && owner != 0)
        call.host.KeepAlive(call.L, dependent, owner);
    return results;
}

// Runs the policies in list order and stops at the first refusal, so the policies after it do not
// run.
bool PolicyList::RunBefore(CallContext& call) const
{
    for (int k = 0; k < count; ++k)
        if (!items[k]->Before(call))
            return false;
    return true;
}

// Each policy receives the count returned by the one before it, and the last count is the one
// handed back.
int PolicyList::RunAfter(CallContext& call, int results) const
{
    for (int k = 0; k < count; ++k)
        results = items[k]->After(call, results);
    return results;
}

// Global functions.

namespace
{
int CallFunction(CHost& host, lua_State* L, const GenericFunction* function)
{
    CallContext call(host, L, nullptr, 0);
    return function->Call(call);
}

__attribute__((noinline)) int ReportFunctionMismatch(CHost& host, lua_State* L,
                                                     const std::vector<GenericFunction*>& overloads,
                                                     const Choice<GenericFunction*>& choice)
{
    std::string candidates;
    for (size_t k = 0; k < choice.count; ++k)
    {
        // Items are themselves pointers here, so a collected entry points to a pointer and is
        // dereferenced once to reach the function.
        const GenericFunction* f = *choice.collected[k];
        AppendLimited(candidates,
                      std::string(f->m_FullName.c_str()) + "(" + f->m_Signature(host).c_str() + ")\n",
                      FunctionTextLimit);
    }
    host.ReportError(
        "Can't match function to call %s, candidates are:\n%sParameters are:\n%sCaused by: %s.\n",
        overloads.empty() ? "?" : overloads.front()->m_FullName.c_str(), candidates.c_str(),
        DescribeLuaArguments(L, 1).c_str(), Cause(choice.best));
    return 0;
}

// The best of several overloads that take the count of arguments given, or
// the report of none.
__attribute__((noinline)) int ChooseFunction(CHost& host, lua_State* L,
                                             const std::vector<GenericFunction*>* overloads)
{
    Choice<GenericFunction*> choice;
    Choose(
        overloads->data(), overloads->size(), FunctionListLimit,
        [L](const GenericFunction* f) { return f->m_Matcher(L, 1, 0, true); }, choice);
    if (Chosen(choice))
        return CallFunction(host, L, *choice.collected[0]);
    return ReportFunctionMismatch(host, L, *overloads, choice);
}

// Tries the only overload of this argument count with a combined match and call. NoMatch is kept
// apart from result counts, so a call that returns 0 results still counts as done and does not
// fall through to the scoring.
int GlobalFunctionBody(CHost& host, lua_State* L, const CHost::OverloadSet* set)
{
    if (const CHost::OverloadSet::ArityEntry* only = set->OnlyOfArity(lua_gettop(L)))
    {
        CallContext call(host, L, nullptr, 0);
        int results = only->callIfFits(*only->function, call);
        if (results != NoMatch)
            return results;
    }
    return ChooseFunction(host, L, &set->functions);
}

// The record and the look-up entry arrive as closure upvalues, so the Lua stack holds only the
// arguments and matching starts at slot 1.
int MethodBody(CHost& host, lua_State* L)
{
    CustomLuaVariable* record = static_cast<CustomLuaVariable*>(lua_touserdata(L, lua_upvalueindex(1)));
    const GenericClass::LookupEntry* entry =
        static_cast<const GenericClass::LookupEntry*>(lua_touserdata(L, lua_upvalueindex(2)));
    const char* name = entry->owner->Methods()[entry->first].name;
    CheckAnchor(record);
    // Turns the object pointer into one for the class that declares the method, which may differ
    // from the record's own class. The outcome can be null and is tested before any call.
    void* object = GenericClass::FollowPath(*entry, record->object);
    if (!object)
    {
        host.ReportError("GenericClass::LuaMethodCallProxieFunction: error - the object of %s %s.\n", name,
                         NullObjectText(*record));
        return 0;
    }
    // A short-lived record for an object reached through a path: it has the adjusted pointer and
    // the declaring class but keeps the constness of the script's record, so overload choice
    // follows the same const rules.
    CustomLuaVariable view{object, entry->owner, 0, record->isConst, 0, 0, CustomLuaVariableMagic};
    CallContext call(host, L, entry->path.empty() ? record : &view, lua_upvalueindex(1));
    // Policies must change the script's own record: an ownership change made to the view would be
    // lost when this function returns.
    call.record = record;
    return entry->owner->MethodCallDispatcher(call, name, entry->first, entry->count,
                                              entry->owner->m_FullName.c_str());
}

int OperatorBody(CHost& host, lua_State* L)
{
    return GenericClass::OperatorCall(host, L, static_cast<int>(lua_tointeger(L, lua_upvalueindex(1))));
}
} // namespace

// The overload set carries its host: no look-up of the host per call.
namespace
{
__attribute__((noinline)) int DispatchGuarded(lua_State* L, const CHost::OverloadSet* set)
{
    return set->host->GuardOrRaise(L, [set](CHost& host, lua_State* state)
                                   { return GlobalFunctionBody(host, state, set); });
}
} // namespace

// The one overload that takes the arguments' count is entered through its
// own entry, which guards the call itself.
int DispatchOverloads(lua_State* L, const void* data)
{
    const CHost::OverloadSet* set = static_cast<const CHost::OverloadSet*>(data);
    const CHost::OverloadSet::ArityEntry* only = set->OnlyOfArity(lua_gettop(L));
    // Without such an entry, or when none or several overloads take this count, the call goes
    // through DispatchGuarded, where GlobalFunctionBody can still use callIfFits.
    if (only && only->enter)
        return only->enter(L, set, *only->function);
    return DispatchGuarded(L, set);
}
// Skips the look-up by argument count and scores the whole set. The data pointer must be an
// OverloadSet, as in DispatchOverloads.
int ChooseOverload(lua_State* L, const void* data)
{
    const CHost::OverloadSet* set = static_cast<const CHost::OverloadSet*>(data);
    return set->host->GuardOrRaise(L, [set](CHost& host, lua_State* state)
                                   { return ChooseFunction(host, state, &set->functions); });
}
int LuaGlobalFunctionDispatcher(lua_State* L)
{
    return DispatchOverloads(L, lua_touserdata(L, lua_upvalueindex(1)));
}
int LuaMethodCallProxieFunction(lua_State* L)
{
    return CHost::Entry<&MethodBody>(L);
}
int LuaOperatorCallProxieFunction(lua_State* L)
{
    return CHost::Entry<&OperatorBody>(L);
}

// Methods.

int GenericClass::MethodCallDispatcher(CallContext& call, const char* name, size_t first, size_t count,
                                       const char* className)
{
    CustomLuaVariable* self = call.self;
    if (const MethodEntry* only = OnlyOfArity(&m_Methods[first], count, lua_gettop(call.L)))
    {
        int results = only->method->CallIfFits(call);
        if (results != NoMatch)
            return results;
    }
    Choice<MethodEntry> choice;
    Choose(
        &m_Methods[first], count, MemberListLimit,
        [&](const MethodEntry& entry)
        {
            const GenericMethod* m = entry.method;
            // A non-const method is unusable on a const object however well its arguments fit, so
            // it can appear in the report only when no candidate is usable.
            if (self->isConst && !m->m_IsConst)
                return ScoreUnusable;
            // A non-const object prefers the non-const overload.
            int multiplier = !self->isConst && m->m_IsConst ? 2 : 1;
            // The doubling is a preference, not a ban: a const overload scoring 3 counts as 6 and
            // loses to a non-const 3, yet still beats a non-const 8.
            return Scaled(m->m_Matcher(call.L, 1, 0, true), multiplier);
        },
        choice);
    if (Chosen(choice))
        return choice.collected[0]->method->Call(call);
    std::string candidates;
    for (size_t k = 0; k < choice.count; ++k)
        AppendLimited(candidates, MethodLine(call.host, choice.collected[k]->method, name), MemberTextLimit);
    call.host.ReportError(
        "Can't match method to call '%s.%s%s', candidates are:\n%sParameters are:\n%sCaused by: "
        "%s.\n",
        className, name, self->isConst ? " const" : "", candidates.c_str(),
        DescribeLuaArguments(call.L, 1).c_str(), Cause(choice.best));
    return 0;
}

// Operators: every operand is matched from argument 1, so the bound object
// may stand on either side ("a" .. s, 2 * v).

int GenericClass::OperatorCall(CHost& host, lua_State* L, int op)
{
    CustomLuaVariable* left = ToRecord(L, 1);
    CustomLuaVariable* right = ToRecord(L, 2);
    GenericClass* first = left && left->cls->HasOperator(op) ? left->cls : nullptr;
    GenericClass* second = right && right->cls->HasOperator(op) ? right->cls : nullptr;
    if (!first && !second)
    {
        host.ReportError("GenericClass::LuaOperatorCallProxieFunction: panic - can't find a variable to call "
                         "operator handler for '%s'",
                         OperatorNames[op]);
        return 0;
    }
    // Without the pop the matcher would see two arguments for a unary operator. Both records were
    // read before it and stay valid, since the same operand remains in slot 1.
    if (op == OpUnm)
        lua_pop(L, 1); // Lua passes the operand twice
    auto score = [&](const OperatorEntry& entry)
    {
        int multiplier = entry.method->m_IsConst && left && !left->isConst ? 2 : 1;
        return Scaled(entry.method->m_Matcher(L, 1, 0, true), multiplier);
    };
    // If both classes fail, the report shows the left one's candidates when it has the operator,
    // otherwise the right one's.
    GenericClass* reported = first ? first : second;
    CustomLuaVariable* object = first ? left : right;
    // When both operands share a class it is tried once, as a second pass would score the same
    // entries again.
    GenericClass* classes[2] = {first, second != first ? second : nullptr};
    Choice<OperatorEntry> choice;
    for (GenericClass* cls : classes)
    {
        if (!cls)
            continue;
        // Each class gets a fresh choice, so a tie in the left class does not prevent a unique
        // match in the right one.
        Choice<OperatorEntry> attempt;
        size_t begin = 0, count = 0;
        cls->OperatorRun(op, begin, count);
        Choose(&cls->m_Operators[begin], count, MemberListLimit, score, attempt);
        if (Chosen(attempt))
        {
            // No self is set: the bound object is one of the arguments and is read from the stack
            // like the others.
            CallContext call(host, L, nullptr, 0);
            return attempt.collected[0]->method->Call(call);
        }
        if (cls == reported)
            choice = attempt;
    }
    std::string candidates;
    for (size_t k = 0; k < choice.count; ++k)
        AppendLimited(candidates, MethodLine(host, choice.collected[k]->method, OperatorNames[op]),
                      MemberTextLimit);
    host.ReportError(
        "Can't match method to call '%s.%s%s', candidates are:\n%sParameters are:\n%sCaused by: %s.\n",
        reported->m_FullName.c_str(), OperatorNames[op], object->isConst ? " const" : "", candidates.c_str(),
        DescribeLuaArguments(L, 1).c_str(), Cause(choice.best));
    return 0;
}

// Constructors.

// The class table that __call passes stays at 1 on the one overload's road:
// its arguments are read from 2.
int GenericClass::ConstructorCallDispatcher(CHost& host, lua_State* L)
{
    // The class table takes one slot, so a call with two arguments has a stack of 3 and looks for
    // a constructor with 2 parameters.
    GenericConstructor* const* only =
        OnlyOfArity(m_Constructors.data(), m_Constructors.size(), lua_gettop(L) - 1);
    if (only && (*only)->m_ConstructIfFits)
    {
        CallContext call(host, L, nullptr, 0);
        call.first = 2;
        const int results = (*only)->m_ConstructIfFits(*this, call, **only);
        if (results != NoMatch)
            return results;
    }
    else if (only && (*only)->m_Matcher(L, 2, 0, true) < ScoreUnusable)
        return Construct(host, L, **only, 2);
    return ChooseConstructor(host, L);
}

// The first parameter tells where the arguments begin: 2 while the class table is on the stack, 1
// once ChooseConstructor has removed it.
int GenericClass::Construct(CHost& host, lua_State* L, const GenericConstructor& c, int first)
{
    CallContext call(host, L, nullptr, 0);
    call.first = first;
    return ConstructWith(call, c, c.m_Create);
}

__attribute__((noinline)) int GenericClass::ChooseConstructor(CHost& host, lua_State* L)
{
    // Must run with the table still at slot 1, and only once per call. From here on the arguments
    // start at 1, which the matcher, Construct and the argument list in the report rely on.
    lua_remove(L, 1); // the class table
    if (m_Constructors.empty())
    {
        host.ReportError(
            "GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for %s!\n",
            m_FullName.c_str());
        return 0;
    }
    Choice<GenericConstructor*> choice;
    Choose(
        m_Constructors.data(), m_Constructors.size(), MemberListLimit,
        [L](const GenericConstructor* c) { return c->m_Matcher(L, 1, 0, true); }, choice);
    if (Chosen(choice))
        return Construct(host, L, **choice.collected[0], 1);
    std::string candidates;
    for (size_t k = 0; k < choice.count; ++k)
    {
        const GenericConstructor* c = *choice.collected[k];
        AppendLimited(candidates,
                      std::string(m_ShortName.c_str()) + "(" + c->m_Signature(host).c_str() + ")\n",
                      MemberTextLimit);
    }
    host.ReportError(
        "Can't match constructor to create %s, candidates are:\n%sParameters are:\n%sCaused by: %s.",
        m_FullName.c_str(), candidates.c_str(), DescribeLuaArguments(L, 1).c_str(), Cause(choice.best));
    return 0;
}
} // namespace i
} // namespace raderero
