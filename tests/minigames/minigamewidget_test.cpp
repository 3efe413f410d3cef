/*
 * Checks the mini-game widget, which offers each input event to a named Lua function first and
 * passes it to its child widgets unless the function's result counts as true. LevelLua prepares a
 * Lua state with the engine and mini-game API and records error boxes. MiniGameTest adds the
 * "puzzle" handlers, a window and a manager; its Load puts a game with a logging child into that
 * window. Events sent through the manager therefore leave two traces, the Lua global "log" and the
 * C++ m_Log, and comparing them shows who heard what. Tests outside the fixture need no "qe_level"
 * state.
 */
#include "minigames/minigamewidget.h"

#include "bindings/bindings.h"
#include "core/messagebox.h"
#include "gui/keycodes.h"
#include "gui/widgetfactory.h"
#include "gui/widgetmanager.h"
#include "minigames/bindminigames.h"
#include "script/lua.h"
#include "script/raderero.h"
#include "tests/gui/guitestsupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace bwtest;
using bminigames::CMiniGameWidget;
typedef boost::intrusive_ptr<CMiniGameWidget> MiniGamePtr;

// The level's state as the level start prepares it: the engine's API, then
// the mini-games'. CWidget stands in for bw.gui's when that has none yet.
class LevelLua
{
public:
    // The name matters: widgets find their state by it, and g_MainLua refers to the state called
    // "qe_level".
    explicit LevelLua(const char* name = "qe_level") : lua(name, false)
    {
        bw::bindings::InstallScriptApi();
        bw::lua::CLua::BindBW(lua);
        // Looked up by C++ type, so a state whose bw.gui already has CWidget gets no second
        // declaration of it.
        if (!lua.FindGenericClassByType(raderero::KeyOf<CWidget>()))
        {
            raderero::Registration scope(lua);
            raderero::NamespaceDeclaration& ns = raderero::NamespaceDeclaration::Create("bw.gui");
            ns.AddClass(raderero::Class<CWidget>("CWidget"));
            lua.Declare(ns);
        }
        bminigames::RegisterLua(lua);
    }
    // The script API is set for the whole CLua class, not per state, so it is cleared here to keep
    // it from reaching later tests.
    ~LevelLua() { bw::lua::CLua::SetScriptApi(bw::lua::CLua::ScriptApi()); }

    std::string LastError() const { return boxes.Boxes().empty() ? "" : boxes.Boxes().back().text; }
    // Counts the boxes since construction and is not reset between steps; tests with several cases
    // compare it with an earlier value.
    size_t Errors() const { return boxes.Boxes().size(); }
    // A global of the state as text ("nil" when it is not a string or number).
    std::string Global(const char* name)
    {
        // lua_tostring gives a pointer into the Lua value on the stack, so the text is copied
        // before the pop. The pop leaves the stack as it was, which some tests check by expecting
        // a top of 0.
        lua_State* L = lua.GetState();
        lua_getglobal(L, name);
        const char* text = lua_tostring(L, -1);
        std::string value = text ? text : "nil";
        lua_pop(L, 1);
        return value;
    }

    // Declared before the state, so it is built first and destroyed last and can record boxes
    // during the state's whole life.
    bw::diag::message::CMessageBoxRecorder boxes;
    bw::lua::CLua lua;
};

// A mini-game "puzzle" in a 200 x 200 window, with a child that logs the
// input the widget passes on.
class MiniGameTest : public ::testing::Test, public LevelLua
{
protected:
    void SetUp() override
    {
        // OnLoad sets a prefix and bare names, which the widget joins: "puzzle." and "Down" call
        // puzzle.Down. The input handlers return the global "consume", read at the time of the
        // call, so a test can switch all of them without loading again. The last field "b" or "n"
        // in a log entry is the broadcast flag. Bound methods are called with a dot, not a colon.
        ASSERT_TRUE(lua.Run(R"(
            log = ""
            puzzle = {}
            function note(text) log = log .. text .. ";" end
            function puzzle.OnLoad(w)
                note("load")
                w.SetGroupScriptName("puzzle.")
                w.SetOnMouseDownScriptName("Down")
                w.SetOnMouseUpScriptName("Up")
                w.SetOnMouseMoveScriptName("Move")
                w.SetOnDoubleClickScriptName("Double")
                w.SetOnMouseWheelScriptName("Wheel")
                w.SetOnKeyDownScriptName("KeyDown")
                w.SetOnKeyUpScriptName("KeyUp")
                w.SetOnCharScriptName("Char")
                w.SetOnUpdateScriptName("Update")
                w.SetOnChildActionScriptName("Child")
            end
            consume = false
            local function pos(p) return p.X .. "," .. p.Y end
            local function flag(b) return b and "b" or "n" end
            function puzzle.Down(w, p, button, m, b) note("down " .. pos(p) .. " " .. button .. " " .. m .. " " .. flag(b)) return consume end
            function puzzle.Up(w, p, button, m, b) note("up " .. pos(p) .. " " .. button .. " " .. flag(b)) return consume end
            function puzzle.Move(w, p, m, b) note("move " .. pos(p) .. " " .. flag(b)) return consume end
            function puzzle.Double(w, p, m, b) note("dbl " .. pos(p)) return consume end
            function puzzle.Wheel(w, p, steps, m, b) note("wheel " .. pos(p) .. " " .. steps) return consume end
            function puzzle.KeyDown(w, key, m, data, b) note("keydown " .. key .. " " .. m) return consume end
            function puzzle.KeyUp(w, key, m, data, b) note("keyup " .. key) return consume end
            function puzzle.Char(w, c, m, data, b) note("char " .. type(c) .. " " .. c) return consume end
            function puzzle.Update(w) note("update") end
            function puzzle.Child(w, action, sender) note("child " .. action .. " " .. tostring(sender ~= nil)) end
        )"));
        m_Window = new CBaseWindow(Identifier("w"));
        m_Window->SetSize(200, 200);
        m_Manager.SetMainWindow(m_Window);
        m_Manager.Update();
    }

    // The attributes are pasted into the XML element, so they must be well formed, with values in
    // quotes. Loading runs the on_load_script before the widget has its place, its parent or its
    // child.
    MiniGamePtr Load(const std::string& attributes)
    {
        auto settings = ParseXml("<minigame_widget id='game' " + attributes + "/>");
        MiniGamePtr widget(static_cast<CMiniGameWidget*>(
            bw::gui::CWidgetFactory::Instance()->CreateObject(Identifier("minigame_widget"))));
        widget->Load(*settings->GetFirstChildRef(), *settings);
        // With this offset a window point (60, 70) reaches the handlers as (10, 20).
        widget->SetOffset(50, 50);
        widget->SetSize(100, 100);
        m_Window->AddWidget(widget);
        // As large as the game itself, so any point inside the game hits the child and carries the
        // same coordinates. After another Load, m_Child means the newer child.
        m_Child = new LogWidget(&m_Log, "kid", 100, 100);
        widget->AddWidget(m_Child);
        return widget;
    }

    // Declared before the manager and so destroyed after it, since the child writes to it through
    // a pointer. The Lua state is in a base class and outlives both.
    EventLog m_Log;
    CBaseWindow* m_Window = nullptr;
    LogWidget* m_Child = nullptr;
    CWidgetManager m_Manager;
};

TEST_F(MiniGameTest, InputReachesTheHandlersBeforeTheChildren)
{
    MiniGamePtr game = Load("lua='qe_level' on_load_script='puzzle.OnLoad'");
    EXPECT_EQ("load;", Global("log"));
    m_Manager.SendMouseDown(Vector<int>(60, 70), CBaseWidget::LeftButton, bw::gui::ShiftPressed);
    m_Manager.SendMouseUp(Vector<int>(60, 70), CBaseWidget::RightButton, 0);
    m_Manager.SendMouseMove(Vector<int>(61, 71), 0);
    m_Manager.SendDoubleClick(Vector<int>(62, 72), 0);
    m_Manager.SendMouseWheel(Vector<int>(63, 73), -2, 0);
    m_Manager.Update();
    // In "down 10,20 0 1 n" the 0 is the left button, the 1 is Shift and "n" says not broadcast.
    // The 1 in the "up" entry is the right button, as that handler does not log modifiers.
    EXPECT_EQ("load;down 10,20 0 1 n;up 10,20 1 n;move 11,21 n;dbl 12,22;wheel 13,23 -2;update;",
              Global("log"));
    // Not consumed: each event went on to the child.
    EXPECT_EQ(
        (EventLog{"kid down 10,20", "kid up 10,20", "kid move 11,21", "kid dbl 12,22", "kid wheel 13,23"}),
        m_Log);
    EXPECT_EQ(0u, Errors()) << LastError();
}

TEST_F(MiniGameTest, AConsumingHandlerKeepsTheEventFromTheChildren)
{
    MiniGamePtr game = Load("lua='qe_level' on_load_script='puzzle.OnLoad'");
    // The result is not judged by Lua's own rule, under which 0 is true. Numbers count by their
    // integer part: -3 consumes the event, while 0.5 becomes 0 and does not.
    const struct
    {
        const char* result;
        bool consumed;
    } cases[] = {{"true", true}, {"1", true}, {"-3", true}, {"false", false}, {"0", false}, {"0.5", false}};
    for (const auto& c : cases)
    {
        // Emptied for each case, so that an empty log afterwards means this press was kept from
        // the child.
        m_Log.clear();
        ASSERT_TRUE(lua.Run(std::string("consume = ") + c.result));
        m_Manager.SendMouseDown(Vector<int>(60, 60), CBaseWidget::LeftButton, 0);
        EXPECT_EQ(c.consumed, m_Log.empty()) << c.result;
    }
    EXPECT_EQ(0u, Errors()) << LastError();
}

TEST_F(MiniGameTest, KeysAndCharactersReachTheirHandlers)
{
    MiniGamePtr game = Load("lua='qe_level' on_load_script='puzzle.OnLoad'");
    ASSERT_TRUE(lua.Run("consume = true"));
    game->OnKeyDown(bw::gui::BW_ESC, bw::gui::ControlPressed, 0, false);
    game->OnKeyUp('A', 0, 0, false);
    game->OnChar('a', 0, 0, false);
    // The 2 is Control and 65 is 'A'. A character arrives as a one-letter string, unlike a key,
    // which arrives as a number.
    EXPECT_EQ("load;keydown " + std::to_string(bw::gui::BW_ESC) + " 2;keyup 65;char string a;",
              Global("log"));
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(MiniGameTest, AHandlerWithoutAResultIsReportedAndTheClickGoesOn)
{
    MiniGamePtr game = Load("lua='qe_level' on_load_script='puzzle.OnLoad'");
    // Handlers are found by name at each call, so replacing the function after loading takes
    // effect at once.
    ASSERT_TRUE(lua.Run("function puzzle.Down() end"));
    for (int i = 0; i < 2; ++i)
        m_Manager.SendMouseDown(Vector<int>(60, 60), CBaseWidget::LeftButton, 0);
    // Every failing call is reported, not just the first, and both presses still reach the child.
    EXPECT_EQ(2u, Errors());
    EXPECT_EQ("CallLuaFunction: return value can't be converted to desired type.", LastError());
    EXPECT_EQ(2u, m_Log.size());
}

TEST_F(MiniGameTest, MissingAndFailingHandlersAreReportedAndUnhandled)
{
    MiniGamePtr game = Load("lua='qe_level' on_load_script='puzzle.OnLoad'");
    // The "%s" has to come out unchanged, which fails if the error text is ever used as a format
    // string.
    ASSERT_TRUE(lua.Run("puzzle.Up = nil; function puzzle.Move() error('broken %s') end"));
    m_Manager.SendMouseUp(Vector<int>(60, 60), CBaseWidget::LeftButton, 0);
    EXPECT_EQ("CallLuaFunction: error - can't find function puzzle.Up.", LastError());
    m_Manager.SendMouseMove(Vector<int>(61, 61), 0);
    EXPECT_NE(std::string::npos, LastError().find("broken %s")) << LastError();
    EXPECT_EQ((EventLog{"kid up 10,10", "kid move 11,11"}), m_Log);
    // Neither the missing nor the failing function may leave values on the Lua stack, or they
    // would pile up with each event.
    EXPECT_EQ(0, lua_gettop(lua.GetState()));
}

TEST_F(MiniGameTest, AnUnboundWidgetPassesEverythingOnAndCallsNothing)
{
    // Two ways to be unbound: no state named at all, and a name that no state has.
    for (const char* attributes : {"", "lua='nowhere' on_load_script='puzzle.OnLoad'"})
    {
        m_Log.clear();
        MiniGamePtr game = Load(attributes);
        // A function that does exist, so only the missing state can keep it from being called.
        game->SetOnMouseDownScriptName("puzzle.Down");
        game->SetOnPreferredSizeScriptName("puzzle.Down");
        m_Manager.SendMouseDown(Vector<int>(60, 60), CBaseWidget::LeftButton, 0);
        game->DoUpdate();
        EXPECT_EQ((EventLog{"kid down 10,10"}), m_Log) << attributes;
        EXPECT_EQ(0.0f, game->GetPreferredSize().X);
        EXPECT_EQ(0.0f, game->GetPreferredSize().Y);
        EXPECT_EQ(nullptr, game->GetLua());
        // Takes this game out so that the next round's press meets only the new one.
        m_Window->RemoveWidget(game.get());
    }
    // Not even "load;" is there, and having no state does not count as an error.
    EXPECT_EQ("", Global("log"));
    EXPECT_EQ(0u, Errors()) << LastError();
}

TEST_F(MiniGameTest, UpdateAndChildActionsRunTheirHandlersAndTheActionGoesUp)
{
    // Records the actions that come up from the game, with "-" for a null sender.
    struct Parent : CWidget
    {
        Parent() : CWidget(Identifier("parent"), 0, 0) {}
        void OnChildAction(const char* action, CWidget* sender) override
        {
            heard.push_back(std::string(action) + " " + (sender ? sender->GetId().c_str() : "-"));
        }
        std::vector<std::string> heard;
    };
    boost::intrusive_ptr<Parent> parent(new Parent());
    MiniGamePtr game = Load("lua='qe_level' on_load_script='puzzle.OnLoad'");
    // The game moves to the recording parent; the local pointer keeps it alive in between. It is
    // no longer under the manager, so the test calls DoUpdate itself.
    m_Window->RemoveWidget(game.get());
    parent->AddWidget(game);
    game->DoUpdate();
    m_Child->GetParentWidget()->OnChildAction("pressed", m_Child);
    // From here the handler fails, yet "again" must still reach the parent.
    ASSERT_TRUE(lua.Run("function puzzle.Child() error('child failed') end"));
    game->OnChildAction("again", nullptr);
    EXPECT_EQ("load;update;child pressed true;", Global("log"));
    // Lua puts the source position before the text, so only the last 12 characters, "child
    // failed", are compared.
    EXPECT_EQ("child failed", LastError().substr(LastError().size() - 12));
    EXPECT_EQ((std::vector<std::string>{"pressed kid", "again -"}), parent->heard);

    // The game's end goes to the parent, not through the widget's own handler.
    game->OnEndGame();
    EXPECT_EQ("end_game game", parent->heard.back());
    MiniGamePtr alone(new CMiniGameWidget(L"alone"));
    alone->OnEndGame(); // no parent: nothing happens
    EXPECT_EQ("alone", std::string(alone->GetId().c_str()));
}

TEST_F(MiniGameTest, ThePreferredSizeComesFromLuaAboveZero)
{
    MiniGamePtr game = Load("lua='qe_level' on_load_script='puzzle.OnLoad'");
    // Each component is limited on its own: (-5, 20) gives (0, 20). NaN is not above zero and
    // gives 0 too. An error or a result of another type gives (0, 0) with a report. In the last
    // case the refused setter is reported but does not stop the function, so its size (1, 1) is
    // still used.
    const struct
    {
        const char* body;
        float x, y;
        bool reported;
    } cases[] = {
        {"return bw.misc.FloatVector(30, 40)", 30, 40, false},
        {"return bw.misc.FloatVector(-5, 20)", 0, 20, false},
        {"return bw.misc.FloatVector(0/0, 7)", 0, 7, false},
        {"error('no size')", 0, 0, true},
        {"return 'wide'", 0, 0, true},
        // The widget is const here: its setters cannot be called.
        {"w.SetGroupScriptName('x.') return bw.misc.FloatVector(1, 1)", 1, 1, true},
    };
    game->SetOnPreferredSizeScriptName("Size");
    for (const auto& c : cases)
    {
        // Earlier cases leave their boxes behind, so only the growth tells whether this one was
        // reported.
        size_t before = Errors();
        ASSERT_TRUE(lua.Run(std::string("function puzzle.Size(w) ") + c.body + " end"));
        const Vector<float> size = game->GetPreferredSize();
        EXPECT_EQ(c.x, size.X) << c.body;
        EXPECT_EQ(c.y, size.Y) << c.body;
        EXPECT_EQ(c.reported, Errors() > before) << c.body << ": " << LastError();
    }
    // Still the prefix from OnLoad: the setter called on the const widget changed nothing.
    EXPECT_EQ("puzzle.", game->GetGroupScriptName());
}

TEST_F(MiniGameTest, TheOnLoadFunctionRunsOnEveryCallAndTheStateIsLookedUpOnce)
{
    MiniGamePtr game(new CMiniGameWidget());
    EXPECT_EQ(0.0f, game->GetGameResult());
    // An empty function name binds the state without running anything.
    game->SetOnLoadScriptName("", "qe_level");
    EXPECT_EQ(&lua, game->GetLua());
    EXPECT_EQ("", Global("log"));
    game->SetOnLoadScriptName("puzzle.OnLoad", "qe_level");
    game->SetOnLoadScriptName("puzzle.OnLoad", "qe_level");
    EXPECT_EQ("load;load;", Global("log"));
    // An unknown state name drops the earlier binding instead of keeping it, and the function does
    // not run.
    game->SetOnLoadScriptName("puzzle.OnLoad", "gone");
    EXPECT_EQ(nullptr, game->GetLua());
    EXPECT_EQ("load;load;", Global("log"));
}

TEST_F(MiniGameTest, AWidgetForgetsAStateThatGoesAway)
{
    MiniGamePtr game(new CMiniGameWidget());
    {
        // This second state ends with the block while the widget lives on. Its function is global,
        // so no prefix is set.
        LevelLua other("other_level");
        ASSERT_TRUE(other.lua.Run("function Down() return true end"));
        game->SetOnLoadScriptName("", "other_level");
        game->SetOnMouseDownScriptName("Down");
        EXPECT_TRUE(game->OnMouseDown(Vector<int>(1, 1), CBaseWidget::LeftButton, 0, false));
    }
    EXPECT_EQ(nullptr, game->GetLua());
    // The handler name is still set, but with the state gone the press counts as unhandled.
    EXPECT_FALSE(game->OnMouseDown(Vector<int>(1, 1), CBaseWidget::LeftButton, 0, false));
}

// The last character goes whatever it is, so "ab" gives "a" just as "puzzle." gives "puzzle". A
// single character or an empty prefix stays as it is.
TEST(MiniGameLuaTableName, DropsTheLastCharacterOfTwoOrMore)
{
    const struct
    {
        const char* prefix;
        const char* table;
    } cases[] = {{"puzzle.", "puzzle"}, {"ab", "a"}, {"p", "p"}, {"", ""}};
    for (const auto& c : cases)
    {
        // A widget on the stack must not be given to a counted pointer, which would delete it.
        CMiniGameWidget widget;
        widget.SetGroupScriptName(c.prefix);
        EXPECT_EQ(c.table, widget.GetLuaTableName()) << c.prefix;
    }
}

TEST_F(MiniGameTest, ScriptsSeeTheTableAndDriveWidgets)
{
    // The name getter returns a bound string object that refers to the widget's own member: after
    // the second setter the old "name" reads "Other". Calls to OnMouseMove from Lua run the Lua
    // handler and return its answer, false and then true. After the swap p is empty and the widget
    // hangs on "empty", which the global "kept" holds beyond this chunk.
    EXPECT_TRUE(lua.Run(R"(
        assert(bminigames.g_MainLua.GetId().c_str() == "qe_level")
        local w = bminigames.CMiniGameWidget("named")
        w.SetOnCharScriptName("Char")
        local name = w.GetOnCharScriptName()
        assert(type(name) ~= "string")
        w.SetOnCharScriptName("Other")
        assert(name.c_str() == "Other", name.c_str())
        w.SetGroupScriptName("puzzle.")
        assert(w.GetLuaTableName().c_str() == "puzzle")
        w.SetGameResult(2.5)
        assert(w.GetGameResult() == 2.5)
        w.SetOnMouseMoveScriptName("Move")
        w.SetOnLoadScriptName("", "qe_level")
        assert(w.OnMouseMove(bw.misc.IntVector(3, 4), 0, false) == false)
        consume = true
        assert(w.OnMouseMove(bw.misc.IntVector(3, 4), 0, false) == true)
        w.SetOnPreferredSizeScriptName("Size")
        function puzzle.Size() return bw.misc.FloatVector(-1, 9) end
        local size = w.GetPreferredSize()
        assert(size.X == 0 and size.Y == 9)
        local p = bminigames.CMiniGameWidgetPtrT(w)
        assert(p.get().GetGroupScriptName().c_str() == "puzzle.")
        local empty = bminigames.CMiniGameWidgetPtrT(nil)
        assert(empty.get() == nil)
        empty.swap(p)
        assert(p.get() == nil and empty.get() ~= nil)
        kept = empty
    )")) << LastError();
    // The points are 3,4 without any shift, since the method was called directly. There is no
    // "load;", as the state was bound with an empty function name.
    EXPECT_EQ("move 3,4 n;move 3,4 n;", Global("log"));
    // The widget that Lua built lives on in the pointer after its own value went.
    lua_gc(lua.GetState(), LUA_GCCOLLECT, 0);
    EXPECT_TRUE(lua.Run("assert(kept.get().GetGroupScriptName().c_str() == 'puzzle.')")) << LastError();
    EXPECT_EQ(0u, Errors()) << LastError();
}

TEST(MiniGameApi, GMainLuaIsNilWithoutALevelState)
{
    // Made without the fixture, whose "qe_level" state would give g_MainLua a value. The classes
    // are registered all the same.
    LevelLua main("main");
    EXPECT_TRUE(main.lua.Run("assert(bminigames.g_MainLua == nil) assert(bminigames.CMiniGameWidget ~= nil)"))
        << main.LastError();
}
} // namespace

namespace
{
TEST_F(MiniGameTest, CallsThatDoNotFitAreReportedWithTheClassNames)
{
    // Each call has an argument of the wrong type. The report must hold the signature that was
    // expected, with class names as scripts write them. The expected texts differ, so a box from
    // one case does not satisfy the next.
    const struct
    {
        const char* code;
        const char* report;
    } cases[] = {
        {"bminigames.CMiniGameWidgetPtrT(bminigames.CMiniGameWidget()).swap(5)",
         "swap(bminigames.CMiniGameWidgetPtrT&)"},
        {"bminigames.CMiniGameWidgetPtrT(5)", "CMiniGameWidgetPtrT(bminigames.CMiniGameWidget*)"},
        {"bminigames.CMiniGameWidget().SetGameResult('x')", "SetGameResult(float)"},
    };
    for (const auto& c : cases)
    {
        lua.Run(c.code);
        EXPECT_NE(std::string::npos, LastError().find(c.report)) << c.code << ": " << LastError();
    }
}

TEST_F(MiniGameTest, AConstWidgetIsNotTakenOverByAPointer)
{
    MiniGamePtr game = Load("lua='qe_level' on_load_script='puzzle.OnLoad'");
    game->SetOnPreferredSizeScriptName("Size");
    // The preferred size function gets a const widget, while the pointer's constructor takes a
    // non-const one. Accepting it would let a script change the widget through the pointer.
    ASSERT_TRUE(lua.Run("function puzzle.Size(w) held = bminigames.CMiniGameWidgetPtrT(w) "
                        "return bw.misc.FloatVector(2, 3) end"));
    size_t before = Errors();
    game->GetPreferredSize();
    EXPECT_GT(Errors(), before);
    EXPECT_NE(std::string::npos, LastError().find("CMiniGameWidgetPtrT")) << LastError();
}

TEST_F(MiniGameTest, AnOnLoadFunctionThatLoadsItselfAgainEndsWithAReport)
{
    MiniGamePtr game(new CMiniGameWidget());
    // SetOnLoadScriptName runs the function at once, so this one calls itself without end. "depth"
    // is raised before the nested call and so counts the levels entered.
    ASSERT_TRUE(lua.Run("depth = 0 function puzzle.Again(w) depth = depth + 1 "
                        "w.SetOnLoadScriptName('puzzle.Again', 'qe_level') end"));
    game->SetOnLoadScriptName("puzzle.Again", "qe_level");
    EXPECT_GT(Errors(), 0u);
    // The nesting has to be cut off with a report well before it could exhaust the C++ stack, and
    // unwinding must leave the Lua stack empty.
    EXPECT_LT(std::stoi(Global("depth")), 1000);
    EXPECT_EQ(0, lua_gettop(lua.GetState()));
}
} // namespace
