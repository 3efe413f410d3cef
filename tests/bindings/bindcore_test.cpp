/*
 * Checks timers, settings trees and the audio and texture managers as scripts see them. Engine
 * objects live in globals that are made anew for each test, and scripts fetch them through
 * functions of the table test. The tests then drive both sides: chunks act on the objects, while
 * C++ moves the clock or reads the last error. Much of it is about ownership, that is, who frees
 * an object and what a script's handle does once the object is gone. The order of teardown is
 * therefore part of what makes the tests valid.
 */
#include "tests/bindings/boundlua.h"

#include "core/settings.h"
#include "core/timemanager.h"
#include "graphics/texturemanager.h"
#include "sound/audiomanager.h"

#include <memory>

namespace
{
using bw::core::CTimeManager;

// The engine objects the scripts are given, made for each test and gone
// after it, once its state has closed.
double g_Now = 0;
// Held by pointers rather than as plain objects, so that each test starts with new ones and
// TearDown can end the settings early.
std::unique_ptr<CTimeManager> g_Time;
std::unique_ptr<bw::core::CSettings> g_Settings;
// A plain function to be exposed to scripts. It reads the pointer at each call, so it gives the
// current test's manager, or null once that is gone.
CTimeManager* Time()
{
    return g_Time.get();
}
bw::core::CSettings* EngineSettings()
{
    return g_Settings.get();
}
// The audio and texture managers are singletons, not made by CoreObjects, so their state carries
// over from one test to the next.
bw::core::CAudioManager* Audio()
{
    return bw::core::CAudioManager::GetInstance();
}
bw::core::CTextureManager* Textures()
{
    return bw::core::CTextureManager::Instance();
}

// Ties the life of the global engine objects to that of the fixture.
struct CoreObjects
{
    CoreObjects()
    {
        // The clock restarts at 0 for each test, so no time left by an earlier one shows up in its
        // timers.
        g_Now = 0;
        // The manager asks this function for the time and has no clock of its own here, so a test
        // decides how much time passes by changing g_Now.
        g_Time = std::make_unique<CTimeManager>([] { return g_Now; });
        g_Settings = std::make_unique<bw::core::CSettings>();
    }
    ~CoreObjects()
    {
        g_Settings.reset();
        g_Time.reset();
    }
    // A copy would reset the shared globals in its own destructor while the first object still
    // relies on them.
    CoreObjects(const CoreObjects&) = delete;
    CoreObjects& operator=(const CoreObjects&) = delete;
};

// The objects are a base before the state's: they outlive it.
class CoreApiTest : public CoreObjects, public bwtest::BoundApiTest
{
protected:
    // Scripts call these as test.Time(), test.Settings() and so on.
    void SetUp() override
    {
        Expose("Time", &Time);
        Expose("Settings", &EngineSettings);
        Expose("Audio", &Audio);
        Expose("Textures", &Textures);
    }
    // Collecting first lets go of the handles the script no longer reaches. The settings are then
    // freed while the state is still open, and the reset in ~CoreObjects finds an empty pointer,
    // which does nothing. The time manager stays until after the state has closed, since timer
    // wrappers still held by the script end their timers at that point.
    void TearDown() override
    {
        lua.Run("collectgarbage(); collectgarbage()");
        g_Settings.reset();
    }
};
} // namespace

// A name that isn't declared reads as nil, so its type isn't 'table' and the assert fails with
// that name as its message.
TEST_F(CoreApiTest, EveryNameIsDeclared)
{
    EXPECT_TRUE(RunLua(
        "for _, name in ipairs({'CApplication', 'CTextureManager', 'CFontManager', 'CAudioManager',\n"
        "    'CSettingsGroup', 'SettingsGroupPtrT', 'CSettings', 'CTimer', 'CGroupTimer', 'CTimerWrapper',\n"
        "    'CGroupTimerWrapper', 'CTimeManager', 'CResourceDeclarations'}) do\n"
        "  assert(type(bw.core[name]) == 'table', name)\n"
        "end\n"
        "assert(bw.core.BW_Unknown == 0 and bw.core.BW_Windows == 1 and bw.core.BW_MacOSX == 2)\n"
        "assert(bw.core.BW_iPhone == 3 and bw.core.g_BWPlatform == bw.core.BW_Windows)\n"
        "local app = bw.core.CApplication\n"
        "assert(app.DebugNone == 0 and app.DebugCheats == 1 and app.DebugLight == 2 and app.DebugHeavy == "
        "3)\n"
        "-- No application runs in this test: the constant is nil.\n"
        "assert(bw.core.g_Application == nil)"));
}

// Whole-number parameters drop the fraction towards zero: 2.7 becomes 2 and -2.9 becomes -2, not
// -3. A boolean is taken too, with true as 1. The variables are global because the second chunk
// goes on with them after the clock has moved.
TEST_F(CoreApiTest, TimersRunOnTheManagersClock)
{
    EXPECT_TRUE(RunLua("tm = test.Time()\n"
                       "group = tm.AttachGroupTimer('fx', nil)\n"
                       "timer = group.AttachTimer()\n"
                       "assert(tm.GetTimer('fx') ~= nil and tm.GetTimer('other') == nil and "
                       "group.GetChildGroupTimer('') == nil)\n"
                       "group.SetK(2.7)\n"
                       "assert(group.GetK() == 2)\n"
                       "timer.SetK(true)\n"
                       "assert(timer.GetK() == 1)\n"
                       "timer.SetTime(2.9)\n"
                       "assert(timer.GetTime() == 2)\n"
                       "timer.SetTime(-2.9)\n"
                       "assert(timer.GetTime() == -2)\n"
                       "group.Pause(true)\n"
                       "assert(group.IsPaused())"));
    // The clock moves by 40 while the group is paused. The timer in it must stay at -2 and the
    // group's frame delta at 0, though Update has seen the new time.
    g_Now += 40;
    Time()->Update();
    EXPECT_TRUE(RunLua("assert(timer.GetTime() == -2 and group.GetFrameDelta() == 0)\n"
                       "group.Pause(false)\n"
                       "tm.RemoveGroupTimer(group)\n"
                       "assert(tm.GetTimer('fx') == nil)"));
}

// A wrapper ends its timer when it is collected, unless the timer was destroyed first, in which
// case Get already returns nil and there is nothing left to end. Copying a wrapper makes a second
// timer with the same time, 70 here, so destroying the copy's timer leaves the first alive.
// Wrapping a timer that already has an owner gives an empty wrapper, which prevents two owners
// from ending one timer.
TEST_F(CoreApiTest, WrappersEndWhatTheyHoldAndNothingIsFreedTwice)
{
    EXPECT_TRUE(RunLua("local tm = test.Time()\n"
                       "local w = bw.core.CGroupTimerWrapper(tm.AttachGroupTimer('owned', nil))\n"
                       "assert(__get_typeex(w) == 'bw.core.CGroupTimerWrapper owned')\n"
                       "w = nil\n"
                       "collectgarbage(); collectgarbage()\n"
                       "assert(tm.GetTimer('owned') == nil)\n"
                       "-- A timer the script destroys itself only empties its wrapper.\n"
                       "local t = bw.core.CTimerWrapper(tm.AttachTimer(nil))\n"
                       "t.Get().Destroy()\n"
                       "assert(t.Get() == nil)\n"
                       "t = nil\n"
                       "local g = bw.core.CGroupTimerWrapper(tm.AttachGroupTimer('gone', nil))\n"
                       "g.Get().Destroy()\n"
                       "assert(g.Get() == nil)\n"
                       "g = nil\n"
                       "collectgarbage(); collectgarbage()\n"
                       "-- A copy is a timer of its own.\n"
                       "local a = bw.core.CTimerWrapper(tm.AttachTimer(nil))\n"
                       "a.Get().SetTime(70)\n"
                       "local b = bw.core.CTimerWrapper(a)\n"
                       "assert(b.Get() ~= a.Get() and b.Get().GetTime() == 70)\n"
                       "b.Get().Destroy()\n"
                       "assert(a.Get() ~= nil)\n"
                       "-- One owner only: a second wrapper of the same timer holds nothing.\n"
                       "local second = bw.core.CTimerWrapper(a.Get())\n"
                       "assert(second.Get() == nil)"));
}

TEST_F(CoreApiTest, WrappersAreNeverMadeImplicitly)
{
    // The inner wrapper is built properly, but GetK turns the argument of the outer one into a
    // number. Neither constructor takes a number, so the chunk fails instead of making a wrapper
    // out of it.
    EXPECT_FALSE(RunLua("local tm = test.Time()\n"
                        "bw.core.CTimerWrapper(bw.core.CTimerWrapper(tm.AttachTimer(nil)).Get().GetK())"));
    // The comparison is exact. This constructor report ends without a line break, while the method
    // reports further down end with one.
    EXPECT_EQ("Can't match constructor to create bw.core.CTimerWrapper, candidates are:\n"
              "CTimerWrapper(const bw.core.CTimerWrapper&)\nCTimerWrapper(bw.core.CTimer*)\n"
              "Parameters are:\n* number\nCaused by: no one can be used.",
              LastError());
}

// Once g is given to a SettingsGroupPtrT, its type no longer carries the word owned: the shared
// pointer has taken over the group. The child is found by the name passed to AddChild, 'named',
// although the group was created as 'child'. An empty name makes EnumChildren count the children
// whatever they are called.
TEST_F(CoreApiTest, SettingsTreesBuiltByScripts)
{
    EXPECT_TRUE(
        RunLua("local s = bw.core.CSettings()\n"
               "s.AddValue('width', '800')\n"
               "assert(s.IsValue('width') and not s.IsValue('height') and s.EnumAttributes() == 1)\n"
               "local g = bw.core.CSettingsGroup('child')\n"
               "g.AddValue('x', '1')\n"
               "local held = bw.core.SettingsGroupPtrT(g)\n"
               "assert(__get_typeex(g) == 'bw.core.CSettingsGroup')\n"
               "assert(held.get() ~= nil)\n"
               "s.AddChild(held, 'named')\n"
               "assert(s.EnumChildren('') == 1)\n"
               "assert(s.GetNamedChildRef('named', false) ~= nil and s.GetChildRef('none', true) == nil)\n"
               "-- A CSettings is a CSettingsGroup for CopyTo's target.\n"
               "local copy = bw.core.CSettings()\n"
               "s.CopyTo(copy)\n"
               "assert(copy.IsValue('width') and copy.EnumChildren('') == 1)\n"
               "g = nil; held = nil; s = nil\n"
               "collectgarbage(); collectgarbage()\n"
               "assert(bw.core.SettingsGroupPtrT(nil).get() == nil)"));
}

// A shared pointer deletes its group at the end, so it may take over only a group the script owns.
// The settings from test.Settings() belong to g_Settings and would be freed twice.
TEST_F(CoreApiTest, TheEnginesGroupsAreNeverTakenOverNorNestedInThemselves)
{
    EXPECT_FALSE(RunLua("bw.core.SettingsGroupPtrT(test.Settings())"));
    EXPECT_EQ("AdoptPolicy: can't take over argument 1: the bw.core.CSettings is not the script's own.\n",
              LastError());
    // A group that held a shared pointer to itself would never be freed. AddChild turns this down
    // without an error: the chunk goes on and the count of children stays 0.
    EXPECT_TRUE(RunLua("local p = bw.core.SettingsGroupPtrT(bw.core.CSettingsGroup('loop'))\n"
                       "p.get().AddChild(p, 'self')\n"
                       "assert(p.get().EnumChildren('') == 0)"));
}

TEST_F(CoreApiTest, AGroupHandedToASharedPointerIsReachedThroughIt)
{
    // The script's own handle lets go: the shared pointer may free the group.
    EXPECT_FALSE(RunLua("local g = bw.core.CSettingsGroup('gone')\n"
                        "local p = bw.core.SettingsGroupPtrT(g)\n"
                        "p = nil\n"
                        "collectgarbage(); collectgarbage()\n"
                        "g.AddValue('x', '1')"));
    // The report says null, not that the object no longer exists as the timer handles do, because
    // this handle gave up its group to the shared pointer.
    EXPECT_EQ("GenericClass::LuaMethodCallProxieFunction: error - the object of AddValue is null.\n",
              LastError());
}

// The tree is empty, yet GetFirstChild still yields something to call a method on. The call gets
// as far as matching overloads and fails there because the result is const.
TEST_F(CoreApiTest, ConstResultsRefuseChanges)
{
    EXPECT_FALSE(RunLua("local s = bw.core.CSettings()\n"
                        "s.GetFirstChild().AddValue('a', 'b')"));
    // Both overloads are listed, since two strings could fit either and the constness rules out
    // both.
    EXPECT_EQ("Can't match method to call 'bw.core.CSettingsGroup.AddValue const', candidates are:\n"
              "AddValue(const bw.StringA88&, const std.string&)\nAddValue(const char*, const char*)\n"
              "Parameters are:\n* string\n* string\nCaused by: no one can be used.\n",
              LastError());
}

// An unknown sound, by name or by number, gives a neutral answer instead of an error: 0 for Play,
// volume and length, false for IsSound. A group whose volume was never set counts as full, 100.
TEST_F(CoreApiTest, ManagersAnswerForMissingItems)
{
    Audio(); // opening the device may report that there is none
    EXPECT_TRUE(RunLua("local am = test.Audio()\n"
                       "assert(am.Play('no such sound', -2, -2, -2, -2, -2) == 0)\n"
                       "assert(am.IsSound('no such sound') == false and am.IsSound(12345) == false)\n"
                       "assert(am.GetGroupVolume('never set') == 100)\n"
                       "assert(am.GetVolume(12345) == 0 and am.GetLength('no such sound') == 0)\n"
                       "assert(test.Textures().GetItem('') == nil)"));
    // Play has no default values in scripts: two arguments out of six match nothing.
    EXPECT_FALSE(RunLua("test.Audio().Play('id', 1)"));
    EXPECT_EQ("Can't match method to call 'bw.core.CAudioManager.Play', candidates are:\n"
              "Play(const bw.StringA88&, float, float, int, int, float)\n"
              "Parameters are:\n* string\n* number\nCaused by: no one can be used.\n",
              LastError());
}

// Timers, groups and settings groups are the engine's: a script's handle of
// one, and a reference into one, report once the engine let it go.
TEST_F(CoreApiTest, HandlesOfTimersAndSettingsOutliveTheirObjectsSafely)
{
    // The report for a method call on a lost object, with the method's name left open.
    const char* const Gone =
        "GenericClass::LuaMethodCallProxieFunction: error - the object of %s no longer exists.\n";
    // Puts a method name into the text above: gone("GetK") gives "the object of GetK no longer
    // exists."
    auto gone = [&](const char* method)
    {
        static std::vector<std::string> texts;
        char text[256];
        std::snprintf(text, sizeof(text), Gone, method);
        texts.emplace_back(text);
        return texts.back().c_str();
    };
    // Each row sets something up, lets an object go, then uses a handle and names the expected
    // report; where the report is empty, the use itself must succeed. The rows depend on their
    // order: an empty setup goes on with the globals of the rows before it. Removing the group p,
    // for instance, ends its child c and also the timer t inside c, and the next row checks t
    // without any setup. New rows must therefore not split such a chain or reuse its variable
    // names.
    const bwtest::LifetimeCase cases[] = {
        {"tm = test.Time(); g = tm.AttachGroupTimer('h', nil); id = g.GetId()", "tm.RemoveGroupTimer(g)",
         "x = id.c_str()", gone("c_str")},
        {"g = tm.AttachGroupTimer('h', nil)", "tm.RemoveGroupTimer(g)", "g.GetK()", gone("GetK")},
        {"p = tm.AttachGroupTimer('p', nil); c = p.AttachGroupTimer('c'); t = c.AttachTimer()",
         "tm.RemoveGroupTimer(p)", "c.SetK(2)", gone("SetK")},
        {"", "", "t.GetTime()", gone("GetTime")},
        {"t = tm.AttachTimer(nil)", "t.Destroy()", "t.Pause(true)", gone("Pause")},
        {"w = bw.core.CTimerWrapper(tm.AttachTimer(nil)); t = w.Get(); u = w.Get()", "t.Destroy()",
         "u.GetTime()", gone("GetTime")},
        {"g = tm.AttachGroupTimer('found', nil); f = tm.GetTimer('found')", "g.Destroy()",
         "tm.AttachTimer(f)",
         "PM::ExtractParam: error - the object of a bw.core.CGroupTimer no longer exists.\n"},
        // A timer that lives on stays usable.
        {"alive = tm.AttachGroupTimer('alive', nil)", "", "assert(alive.GetId().c_str() == 'alive')", ""},
        // Children of the engine's settings, by reference and by pointer.
        {"s = test.Settings(); s.AddChild(bw.core.SettingsGroupPtrT(bw.core.CSettingsGroup('a')), 'a')\n"
         "first = s.GetFirstChild(); named = s.GetNamedChildRef('a', false); tag = s.GetChild('a', false)\n"
         "name = first.GetId()",
         "s.RemoveChild(first)", "first.EnumChildren('')", gone("EnumChildren")},
        {"", "", "named.IsValue('x')", gone("IsValue")},
        {"", "", "tag.GetAttribute(0)", gone("GetAttribute")},
        // A group's name is a copy (names are pooled, not the group's).
        {"", "", "assert(name.c_str() == 'a')", ""},
        {"s.AddChild(bw.core.SettingsGroupPtrT(bw.core.CSettingsGroup('b')), 'b')\n"
         "s.AddChild(bw.core.SettingsGroupPtrT(bw.core.CSettingsGroup('c')), 'c')\n"
         "b = s.GetChild('b', false); sibling = b.GetNextSibling()",
         "s.RemoveChild(sibling)", "sibling.GetId()", gone("GetId")},
        // A value is a copy: replacing it leaves the script's text as it was.
        {"p = bw.core.SettingsGroupPtrT(bw.core.CSettingsGroup('d')); s.AddChild(p, 'd'); d = p.get()\n"
         "p = nil; d.AddValue('k', 'first'); v = d.GetValue('k')",
         "d.AddValue('k', 'second')", "assert(v.c_str() == 'first' and d.GetValue('k').c_str() == 'second')",
         ""},
        {"", "s.RemoveChild(d)", "assert(v.c_str() == 'first')", ""},
        // The handle of a group got from a shared pointer keeps that pointer.
        {"", "", "assert(d.GetValue('k').c_str() == 'second')", ""},
        // The children of a tree the script made live as long as it holds them.
        {"own = bw.core.CSettings(); own.AddChild(bw.core.SettingsGroupPtrT(bw.core.CSettingsGroup('k')), "
         "'k')\n"
         "kept = own.GetFirstChild()",
         "own = nil", "assert(kept.GetId().c_str() == 'k')", ""},
    };
    // The rows share the fixture's one state, which is how globals from one row reach the next.
    bwtest::ExpectSafeAfterRelease(lua, cases);
}
