/*
 * Checks how a widget hands its events to functions in a Lua table and when it falls back to its
 * built-in behaviour. The fixture makes a script state with a global string "log"; the handlers
 * append to it and Log reads it back, so one string shows which handlers ran, with what arguments
 * and in what order. Widgets are loaded from markup that names a state and a table, or are set up
 * by hand where a state has to end before its widgets.
 */
#include "core/settings.h"
#include "gui/luawidget.h"
#include "script/callluafunction.h"
#include "tests/core/logcapture.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;

class LuaWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Lua = widgettest::NewScriptState();
        // The C++ side reads the string by calling a Lua function, which is why read_log is
        // defined along with it.
        ASSERT_TRUE(m_Lua->Run("log = '' function read_log() return log end"));
    }
    boost::intrusive_ptr<CLuaWidget> Load(const std::string& attributes)
    {
        m_Elements.push_back(ParseXml("<lua_widget id=\"w\" " + attributes + "/>"));
        boost::intrusive_ptr<CLuaWidget> widget(new CLuaWidget());
        widget->Load(m_Elements.back()->GetFirstChild(), bw::core::CSettingsGroup::GetEmptyGroup());
        return widget;
    }
    std::string Log() { return m_Lua->CallLuaFunction<std::string>("read_log"); }

    std::unique_ptr<bw::lua::CLua> m_Lua;
    // Keeps the parsed elements until the test ends, so several widgets can be loaded in one test
    // without freeing the element of an earlier one.
    std::vector<std::unique_ptr<bw::core::CSettings>> m_Elements;
};

// Counts the child's updates.
struct Counter : CWidget
{
    Counter() : CWidget(Identifier("child"), 0, 0) {}
    void DoUpdate() override { ++updates; }
    int updates = 0;
};

TEST_F(LuaWidgetTest, AHandlerThatReturnsTrueReplacesTheBuiltInBehaviour)
{
    ASSERT_TRUE(m_Lua->Run(R"(
        t = {
          OnKeyDown = function(w, key, mods, data, broadcast) log = log .. w.GetId() .. ' key ' .. key .. ';' return key == 1 end,
          OnMouseDown = function(w, p, button) log = log .. 'down ' .. p.X .. ',' .. p.Y .. ' ' .. button .. ';' return 1 end,
          OnChildAction = function(w, action, sender) log = log .. action .. ';' return true end,
          Load = function(w, element, templates) log = log .. 'load ' .. element.GetValue('extra') .. ';' end,
        })"));
    auto widget = Load("lua=\"main\" lua_overload_table=\"t\" extra=\"yes\"");
    // What the handler returns decides the result: key 1 makes it true, while for key 2 the
    // handler runs too, as the log shows, but its false leaves the built-in answer.
    EXPECT_TRUE(widget->OnKeyDown(1, 0, 0, false));
    EXPECT_FALSE(widget->OnKeyDown(2, 0, 0, false));
    widget->SetSize(50, 50);
    // The handler returns the number 1, not a boolean, and that counts as true as well.
    EXPECT_TRUE(widget->OnMouseDown(Vector<int>(3, 4), CBaseWidget::RightButton, 0, false));
    widget->OnChildAction("pressed", nullptr);
    EXPECT_EQ(Log(), "load yes;w key 1;w key 2;down 3,4 1;pressed;");
}

TEST_F(LuaWidgetTest, TheLookUpHappensOnceUntilTheTableIsSetAgain)
{
    ASSERT_TRUE(m_Lua->Run("t = {}"));
    auto widget = Load("lua=\"main\" lua_overload_table=\"t\"");
    boost::intrusive_ptr<Counter> child(new Counter());
    widget->AddWidget(child);
    // This first update looks for DoUpdate in the empty table, and the failure to find it is
    // remembered. The function defined next is therefore not seen by the second update.
    widget->Update();
    ASSERT_TRUE(m_Lua->Run("t.DoUpdate = function(w) log = log .. 'update;' return true end"));
    widget->Update();
    EXPECT_EQ(Log(), "");
    // Setting the table makes the widget look again, even though the name is the same.
    widget->SetOverloadTable("t");
    widget->Update();
    EXPECT_EQ(Log(), "update;");
    // Three updates reached the child: a DoUpdate handler that returns true replaces the widget's
    // own step but does not keep its children from updating.
    EXPECT_EQ(child->updates, 3);
}

TEST_F(LuaWidgetTest, CreateInstanceNamesTheTableToUse)
{
    ASSERT_TRUE(m_Lua->Run(R"(
        class = { __CreateInstance = function() return 'instance' end }
        instance = { OnKeyUp = function(w, key) log = log .. 'instance ' .. key .. ';' return true end })"));
    // The widget is given "class", but __CreateInstance returns the name of another table, and the
    // handlers are looked up in that one from then on.
    auto widget = Load("lua=\"main\" lua_overload_table=\"class\"");
    EXPECT_STREQ(widget->GetOverloadTable(), "instance");
    EXPECT_TRUE(widget->OnKeyUp(7, 0, 0, false));
    EXPECT_EQ(Log(), "instance 7;");
}

TEST_F(LuaWidgetTest, AMissingCreateInstanceIsReportedOnce)
{
    // Must exist before the widgets load, because loading is what calls the function that is not
    // there.
    LogCapture log;
    ASSERT_TRUE(m_Lua->Run("plain = { OnKeyUp = function() return true end }"));
    auto widget = Load("lua=\"main\" lua_overload_table=\"plain\"");
    auto another = Load("lua=\"main\" lua_overload_table=\"plain\"");
    EXPECT_STREQ(widget->GetOverloadTable(), "plain");
    EXPECT_TRUE(another->OnKeyUp(7, 0, 0, false));
    // One report for both widgets: a "Lua Error" box and its line on the
    // channel "lua".
    const std::string text = log.Text();
    const std::string report =
        "[lua][3]: CallLuaFunction: error - can't find function plain.__CreateInstance.";
    const size_t first = text.find(report);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(report, first + 1), std::string::npos) << text;
    // The report itself starts with "[lua][3]", so the search begins behind it; a hit would mean
    // some other message at that level.
    EXPECT_EQ(text.find("[lua][3]", first + report.size()), std::string::npos) << text;
}

// A widget that outlives the state running its handlers falls back to the
// built-in behaviour.
TEST_F(LuaWidgetTest, AWidgetOutlivingItsStateRunsOnlyTheBuiltInBehaviour)
{
    std::unique_ptr<bw::lua::CLua> level(new bw::lua::CLua("level", false));
    // __CreateInstance is present but returns nothing, so the widget goes on with the table "t"
    // itself.
    ASSERT_TRUE(
        level->Run("t = { __CreateInstance = function() end, OnKeyDown = function() return true end }"));
    boost::intrusive_ptr<CLuaWidget> widget(new CLuaWidget(Identifier("w")));
    boost::intrusive_ptr<CLuaWidget> other(new CLuaWidget(Identifier("other")));
    widget->SetLua("level");
    other->SetLua("level");
    // This widget leaves "level" before that state ends, so the end must not touch it: further
    // down it still has the main state.
    other->SetLua("main");
    widget->SetOverloadTable("t");
    EXPECT_TRUE(widget->OnKeyDown(1, 0, 0, false));
    level.reset();
    EXPECT_EQ(widget->GetLua(), nullptr);
    EXPECT_FALSE(widget->OnKeyDown(1, 0, 0, false));
    // Naming a table again with no state left must not bring a handler back; the key stays
    // unhandled until the end.
    widget->SetOverloadTable("t");
    EXPECT_EQ(other->GetLua(), m_Lua.get());
    other.reset();
    m_Lua.reset();
    EXPECT_FALSE(widget->OnKeyDown(1, 0, 0, false));
}

TEST_F(LuaWidgetTest, ATableNameOfAnyLengthAndAWidgetWithoutStateCallsNothing)
{
    // A name of 150 characters has to reach the look-up whole; if it were cut, neither Load nor
    // OnChar would be found.
    const std::string table(150, 'k');
    ASSERT_TRUE(m_Lua->Run(table + " = { OnChar = function(w, c) log = log .. c .. ';' return true end, "
                                   "Load = function() log = log .. 'load;' end }"));
    auto widget = Load("lua=\"main\" lua_overload_table=\"" + table + "\"");
    EXPECT_TRUE(widget->OnChar(0x10041, 0, 0, false)); // passed as a 16-bit character
    auto stateless = Load("lua_overload_table=\"" + table + "\"");
    EXPECT_FALSE(stateless->OnChar(65, 0, 0, false));
    // 0x10041 keeps only its low 16 bits, 0x41, which is logged as 65. The widget without a state
    // adds nothing, or "load;" would appear twice.
    EXPECT_EQ(Log(), "load;65;");
}
} // namespace
