/*
 * Exercises the hooks that start an object's Lua script, and the thread manager that holds the Lua
 * state and ticks it. In the hook tests CreateScript and the click events are recorders, so
 * starting a script just notes the call; the generated function __object_script is then called by
 * hand to see what its body does. The manager tests run real Lua code through ManageThreads and
 * look at what it left behind. The manager is one instance shared by the tests, so a state or
 * timer attached in one is taken off before the next.
 */
#include "quest/scripthooks.h"

#include <gtest/gtest.h>

#include "core/messagebox.h"
#include "core/timemanager.h"
#include "quest/quest.h"
#include "quest/threadmanager.h"
#include "tests/core/logcapture.h"
#include "tests/quest/questtest.h"

using namespace qe;

namespace
{
class ObjectScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Level.reset(new questtest::LevelLua());
        // CreateScript is recorded, not run, so a hook leaves its generated function defined but
        // uncalled until RunDefined.
        m_Level->Record(
            "CreateScript quest.SetScriptObject pre_click_event post_click_event wrone_item_click");
        // The global clicking is nil until a test sets it, and nil == true is false, so by default
        // no click thread seems to be running.
        m_Level->Run("function IsClikThread() return clicking == true end\n"
                     "function empty_script_function() end");
        CLuaThreadManager::Instance()->SetLua(m_Level->Lua());
        m_Object = questtest::MakeImage("key", "red", FloatVector(), FloatVector(16, 16));
    }
    // The manager outlives the fixture and m_Level is destroyed after this call, so the state is
    // detached while it still exists.
    void TearDown() override { CLuaThreadManager::Instance()->Clear(); }
    // Runs the function that the last object script defined.
    std::string RunDefined()
    {
        // Emptying __calls first drops the hook's own entries, so the result holds just the calls
        // made by the script's body.
        m_Level->Run("__calls = {}; __object_script(nil)");
        return m_Level->Calls();
    }

    std::unique_ptr<questtest::LevelLua> m_Level;
    SceneObjectPtrT m_Object;
};
} // namespace

TEST_F(ObjectScriptTest, AClickWrapsTheScriptInTheClickEvents)
{
    m_Object->SetLuaScript("wrone_item_click('own')", CBaseSceneObject::ScriptMouseClick);
    // With both flags true the hook also calls quest.SetScriptObject before CreateScript, and the
    // body gains the click events and a closing wrone_item_click() without arguments.
    RunObjectScript(CBaseSceneObject::ScriptMouseClick, m_Object.get(), true, true);
    EXPECT_EQ(m_Level->Calls(), "quest.SetScriptObject(nil); CreateScript(__object_script,nil)");
    EXPECT_EQ(RunDefined(),
              "pre_click_event(); wrone_item_click(own); wrone_item_click(); post_click_event()");
    // With both flags false the same object's __object_script is defined again as the bare script,
    // without the events around it.
    RunObjectScript(CBaseSceneObject::ScriptMouseClick, m_Object.get(), false, false);
    EXPECT_EQ(RunDefined(), "wrone_item_click(own)");
}

TEST_F(ObjectScriptTest, AnEmptyScriptFallsBackToTheGroupOrTheEmptyFunction)
{
    // No enter script and both flags false: nothing is started, not even the empty function. The
    // click below, with both flags true, does start empty_script_function.
    RunObjectScript(CBaseSceneObject::ScriptMouseEnter, m_Object.get(), false, false);
    EXPECT_EQ(m_Level->Calls(), "");
    RunObjectScript(CBaseSceneObject::ScriptMouseClick, m_Object.get(), true, true);
    EXPECT_EQ(m_Level->Calls(), "quest.SetScriptObject(nil); CreateScript(empty_script_function,nil)");

    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
    group->SetLuaScript("wrone_item_click('group')", CBaseSceneObject::ScriptMouseClick);
    m_Object->SetParentGroup(group.get());
    m_Level->Run("__calls = {}");
    // The object still has no click script of its own, so the text comes from its parent group.
    RunObjectScript(CBaseSceneObject::ScriptMouseClick, m_Object.get(), false, false);
    EXPECT_EQ(m_Level->Calls(), "CreateScript(__object_script,nil)");
    EXPECT_EQ(RunDefined(), "wrone_item_click(group)");

    m_Level->Run("__calls = {}");
    group->RaiseObjectFlag(CBaseSceneObject::ObjectFlagDisable);
    // The same flags gave two calls for an empty script above; a disabled group suppresses both,
    // although it has a script.
    RunObjectScript(CBaseSceneObject::ScriptMouseClick, m_Object.get(), true, true);
    EXPECT_EQ(m_Level->Calls(), "");
    // The local group pointer goes away at the end of this test, before the fixture's object does,
    // so the link is cut first.
    m_Object->SetParentGroup(nullptr);
}

TEST_F(ObjectScriptTest, ABrokenChunkStartsNoScript)
{
    bw::diag::message::CMessageBoxRecorder boxes;
    SceneObjectPtrT good = questtest::MakeImage("good", "red", FloatVector(), FloatVector(16, 16));
    good->SetLuaScript("wrone_item_click('good')", CBaseSceneObject::ScriptMouseClick);
    // A good script runs first so that an older __object_script is already defined. If the hook
    // went on after the failed chunk, CreateScript would be recorded with that stale function.
    RunObjectScript(CBaseSceneObject::ScriptMouseClick, good.get(), false, false);
    m_Level->Run("__calls = {}");
    m_Object->SetLuaScript("this is not lua", CBaseSceneObject::ScriptMouseClick);
    RunObjectScript(CBaseSceneObject::ScriptMouseClick, m_Object.get(), true, true);
    EXPECT_EQ(m_Level->Calls(), "");
    // Stops the test here if no box was recorded, because the next line indexes the first one.
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes()[0].caption, "Lua Error");
}

TEST_F(ObjectScriptTest, HoverHooksWaitForTheClickThread)
{
    m_Object->SetLuaScript("wrone_item_click('enter')", CBaseSceneObject::ScriptMouseEnter);
    m_Object->SetLuaScript("wrone_item_click('leave')", CBaseSceneObject::ScriptMouseLeave);
    m_Level->Run("clicking = true");
    // While IsClikThread returns true both hover hooks drop their script. Nothing is queued
    // either: after clicking turns false each hook has to be called again.
    RunMouseEnterScript(m_Object.get());
    RunMouseLeaveScript(m_Object.get());
    EXPECT_EQ(m_Level->Calls(), "");
    m_Level->Run("clicking = false");
    RunMouseEnterScript(m_Object.get());
    EXPECT_EQ(RunDefined(), "wrone_item_click(enter)");
    RunMouseLeaveScript(m_Object.get());
    EXPECT_EQ(RunDefined(), "wrone_item_click(leave)");
}

TEST_F(ObjectScriptTest, WithoutAThreadStateNoHookCallsLua)
{
    CLuaThreadManager::Instance()->Clear();
    m_Object->SetLuaScript("x = 1", CBaseSceneObject::ScriptMouseEnter);
    // This replacement notes its own call and returns false, so the click check itself gives no
    // reason to hold the enter script back.
    m_Level->Run("function IsClikThread() __calls[#__calls + 1] = 'IsClikThread'; return false end");
    RunObjectScript(CBaseSceneObject::ScriptMouseClick, m_Object.get(), true, true);
    RunMouseEnterScript(m_Object.get());
    // The single entry was written by IsClikThread: the check still reaches Lua with the manager
    // cleared, but no CreateScript or quest.SetScriptObject follows.
    EXPECT_EQ(m_Level->Calls(), "IsClikThread");
}

// ---- The thread manager

TEST(LuaThreadManager, StepsTheCoroutinesOncePerTick)
{
    questtest::LevelLua lua;
    CLuaThreadManager* manager = CLuaThreadManager::Instance();
    manager->ManageThreads(); // no state: nothing
    manager->SetLua(lua.Lua());
    // Each resume adds one number and yields, so the length of steps counts the ticks that reached
    // Lua. The worker is a local captured by ManageThreads and lives in the Lua state, not in the
    // manager.
    lua.Run("steps = {}\n"
            "local worker = coroutine.create(function()\n"
            "  for i = 1, 3 do steps[#steps + 1] = i; coroutine.yield() end\n"
            "end)\n"
            "function ManageThreads()\n"
            "  if coroutine.status(worker) ~= 'dead' then coroutine.resume(worker) end\n"
            "end\n"
            "function __steps() return table.concat(steps, ',') end");
    for (int tick = 0; tick < 2; ++tick)
        manager->ManageThreads();
    EXPECT_EQ(lua.Lua().CallLuaFunction<std::string>("__steps"), "1,2");
    manager->Clear();
    manager->ManageThreads();
    EXPECT_EQ(lua.Lua().CallLuaFunction<std::string>("__steps"), "1,2");
    // Attaching the same state again resumes the worker where it stopped: the first tick adds 3,
    // the second lets the loop end, giving "1,2,3".
    manager->SetLua(lua.Lua());
    manager->ManageThreads();
    manager->ManageThreads();
    EXPECT_EQ(lua.Lua().CallLuaFunction<std::string>("__steps"), "1,2,3");
    manager->Clear();
}

TEST(LuaThreadManager, AMissingManageThreadsIsReportedOnce)
{
    bwtest::LogCapture log;
    bw::diag::message::CMessageBoxRecorder boxes;
    questtest::LevelLua lua;
    CLuaThreadManager* manager = CLuaThreadManager::Instance();
    manager->SetLua(lua.Lua());
    for (int tick = 0; tick < 5; ++tick)
        manager->ManageThreads();
    // Five ticks fail in the same way but leave one log line and one box; otherwise a missing
    // function would raise a box on every tick.
    EXPECT_EQ(log.CountLines("lua", 3, "CallLuaFunction: error - can't find function ManageThreads."), 1u);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // Defined later, it runs; gone again, it is reported again once.
    lua.Run("ticks = 0; function ManageThreads() ticks = ticks + 1 end");
    // A successful call rearms the report, so the two failing ticks after the function is removed
    // add one more line, two in total.
    manager->ManageThreads();
    lua.Run("ManageThreads = nil");
    manager->ManageThreads();
    manager->ManageThreads();
    EXPECT_EQ(log.CountLines("lua", 3, "CallLuaFunction: error - can't find function ManageThreads."), 2u);
    manager->Clear();
}

TEST(LuaThreadManager, ForgetsAStateThatCloses)
{
    CLuaThreadManager* manager = CLuaThreadManager::Instance();
    {
        questtest::LevelLua lua;
        manager->SetLua(lua.Lua());
        EXPECT_EQ(manager->GetLua(), &lua.Lua());
    }
    // The state was destroyed at the end of the block without a call to Clear, and the manager
    // must not keep a pointer to it. The tick below then has nothing to run.
    EXPECT_EQ(manager->GetLua(), nullptr);
    manager->ManageThreads();
}

TEST(LuaThreadManager, ElapsedTimeOfItsTimer)
{
    bw::core::CTimeManager* time = bw::core::CTimeManager::GetInstance();
    CLuaThreadManager* manager = CLuaThreadManager::Instance();
    manager->SetTimer(nullptr);
    EXPECT_EQ(manager->GetElapsedTime(), 0.0f);
    bw::core::CGroupTimer* group = time->AttachGroupTimer(bw::core::TimerGroupId(), nullptr);
    manager->SetTimer(group);
    group->SetTime(1234);
    // Clear drops the Lua state but not the timer, so the 1234 set above is still read afterwards.
    manager->Clear();
    EXPECT_EQ(manager->GetElapsedTime(), 1234.0f);
    // Removing the group from the time manager also resets the manager's timer pointer, and the
    // elapsed time falls back to 0 as with no timer.
    time->RemoveGroupTimer(group);
    EXPECT_EQ(manager->GetTimer(), nullptr);
    EXPECT_EQ(manager->GetElapsedTime(), 0.0f);
    manager->SetTimer(nullptr);
}

TEST(LuaThreadManager, ErrorShowsALuaErrorBox)
{
    bw::diag::message::CMessageBoxRecorder boxes;
    CLuaThreadManager::Instance()->Error("thread failed");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Lua Error");
    EXPECT_EQ(boxes.Boxes()[0].text, "thread failed");
}
