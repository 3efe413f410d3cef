/*
 * Drives a widget manager with mouse and key input and compares the lines that logging widgets
 * write with the expected order of calls. A mouse event first goes to the widgets under the
 * pointer, front to back, until one handles it, and then as a broadcast to the subscribers; a key
 * goes to the focused widget and then to the subscribers. The later tests cover focus and actions
 * while widgets or whole windows go away, including from inside a handler. Removal with
 * RemoveWidget waits for the manager's update, while RemoveAllWidgets drops the focus at once.
 */
#include "gui/keycodes.h"
#include "gui/widgetmanager.h"
#include "tests/gui/guitestsupport.h"

namespace
{
using namespace bwtest;

// A window with overlapping, hidden, disabled, subscribed and pass-through
// children (list order: front, mid, sub, disabled, hidden, pass, under, back).
class RoutingTest : public ::testing::Test
{
protected:
    // Among widgets of one layer, a later one comes earlier in the list: "pass" is added after
    // "under", so it is asked first where they overlap. "front" has the higher layer as well.
    void SetUp() override
    {
        m_Window = new CBaseWindow(Identifier("w"));
        m_Window->SetSize(200, 200);
        Add("back", 0, 0, 100, 100, 1);
        Add("under", 140, 140, 50, 50, 1);
        // Logs the event but declines it, which lets the search go on to "under" behind it.
        Add("pass", 150, 150, 40, 40, 1)->m_Handles = false;
        Add("hidden", 0, 150, 30, 30, 1)->AddFlags(CBaseWidget::FlagHidden);
        LogWidget* disabled = Add("disabled", 40, 150, 30, 30, 1);
        disabled->AddFlags(CBaseWidget::FlagDisabled);
        // Subscribes to releases, yet must stay out of the log in the release case, because its
        // parent is disabled.
        disabled->AddWidget(new LogWidget(&m_Log, "disabledkid", 30, 30, 1, CWidget::BroadcastOnMouseUp));
        Add("sub", 100, 0, 20, 20, 1, CWidget::BroadcastOnMouseUp);
        LogWidget* mid = Add("mid", 0, 180, 10, 10, 1);
        // Subscribes to moves, while "mid" handles a move in the hit pass without passing it down.
        // So it hears of one only through the broadcast.
        LogWidget* grand = new LogWidget(&m_Log, "grand", 5, 5, 1, CWidget::BroadcastOnMouseMove);
        grand->SetOffset(1, 1);
        mid->AddWidget(grand);
        Add("front", 50, 50, 100, 100, 2);
        m_Manager.SetMainWindow(m_Window);
        m_Manager.Update();
    }

    // The window keeps the new widget alive. The returned pointer is for setting it up further and
    // is good only while the widget stays in the tree.
    LogWidget* Add(const char* id, float x, float y, float w, float h, unsigned layer, int mask = 0)
    {
        LogWidget* widget = new LogWidget(&m_Log, id, w, h, layer, mask);
        widget->SetOffset(x, y);
        m_Window->AddWidget(widget);
        return widget;
    }

    // Outlives the manager, being declared before it, so widgets freed with the manager still
    // point to a valid log.
    EventLog m_Log;
    CBaseWindow* m_Window;
    CWidgetManager m_Manager;
};

// Expected points are relative to the widget that logs them. (155, 155) lies in "pass" at 150 and
// in "under" at 140, giving 5 and 15. The release at (300, -20) hits nothing and reaches only
// "sub" at (100, 0), as (200, -20), which shows that broadcast points may lie outside the widget.
TEST_F(RoutingTest, MouseEventsTakeTheHitPassThenTheBroadcastPass)
{
    enum Event
    {
        Down,
        Up,
        Move
    };
    const struct
    {
        const char* what;
        Event event;
        Vector<int> point;
        EventLog expected;
    } cases[] = {
        {"front-most of two overlapping", Down, {60, 60}, {"front down 10,10"}},
        {"behind the front one", Down, {20, 20}, {"back down 20,20"}},
        {"a child that declines lets it fall through",
         Down,
         {155, 155},
         {"pass down 5,5", "under down 15,15"}},
        {"hidden children are still hit", Down, {10, 160}, {"hidden down 10,10"}},
        {"disabled children and their subtree get nothing", Down, {45, 155}, {}},
        {"a subscriber hears a release outside it", Up, {300, -20}, {"sub up 200,-20 b"}},
        {"a parent that did not subscribe forwards without acting",
         Move,
         {5, 185},
         {"mid move 5,5", "grand move 4,4 b"}},
    };
    for (const auto& c : cases)
    {
        m_Log.clear();
        if (c.event == Down)
            m_Manager.SendMouseDown(c.point, CBaseWidget::LeftButton, 0);
        else if (c.event == Up)
            m_Manager.SendMouseUp(c.point, CBaseWidget::LeftButton, 0);
        else
            m_Manager.SendMouseMove(c.point, 0);
        EXPECT_EQ(m_Log, c.expected) << c.what;
    }
}

TEST_F(RoutingTest, BroadcastsReachSubscribersAddedOrDroppedAfterTheWindowOpened)
{
    LogWidget* late = new LogWidget(&m_Log, "late", 5, 5, 1, CWidget::BroadcastOnKeyDown);
    CBaseWidget* mid = m_Window->GetWidget(Identifier("mid"), false).get();
    mid->AddWidget(late);
    // Nothing has the focus, so the key travels by broadcast alone. "mid" logs it before handing
    // it down to "late".
    m_Manager.SendKeyDown(BW_SPACE, 0, 0);
    EXPECT_EQ(m_Log, EventLog({"mid keydown 10010 b", "late keydown 10010 b"}));
    // The flag only marks the widget; the update takes it out and its subscription with it. "mid"
    // then falls silent too, as it heard the key only on behalf of "late".
    late->AddFlags(CBaseWidget::FlagDead);
    m_Manager.Update();
    m_Log.clear();
    m_Manager.SendKeyDown(BW_SPACE, 0, 0);
    EXPECT_EQ(m_Log, EventLog());
}

// The press at (60, 60) becomes (50, 50) in the dialog at (10, 10), just past its last pixel at
// 49, and still goes there. With no child to handle it, it comes twice, once per pass. Disabling
// the dialog does not hand input back to the window behind, where "front" lies under the pointer.
TEST_F(RoutingTest, AChildWindowTakesAllInputWhereverThePointerIs)
{
    boost::intrusive_ptr<LogWindow> child(new LogWindow(&m_Log, "dialog", 50, 50));
    child->SetOffset(10, 10);
    m_Window->AddChildWindow(child);
    EXPECT_EQ(child->GetParentWindow(), m_Window);
    m_Log.clear();
    m_Manager.SendMouseDown(Vector<int>(60, 60), CBaseWidget::LeftButton, 0);
    EXPECT_EQ(m_Log, (EventLog{"dialog down 50,50", "dialog down 50,50 b"}));
    m_Log.clear();
    child->AddFlags(CBaseWidget::FlagDisabled);
    m_Manager.SendMouseDown(Vector<int>(60, 60), CBaseWidget::LeftButton, 0);
    EXPECT_TRUE(m_Log.empty());
}

// Holds one widget to be focused and one that subscribes to key presses only, so a log line tells
// by which way a key came.
class FocusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Window = new CBaseWindow(Identifier("w"));
        m_Edit = new LogWidget(&m_Log, "edit", 10, 10, 1);
        m_Keys = new LogWidget(&m_Log, "keys", 10, 10, 1, CWidget::BroadcastOnKeyDown);
        m_Window->AddWidget(m_Keys);
        m_Window->AddWidget(m_Edit);
        m_Manager.SetMainWindow(m_Window);
        m_Manager.Update();
    }

    EventLog m_Log;
    CBaseWindow* m_Window;
    LogWidget* m_Edit;
    LogWidget* m_Keys;
    CWidgetManager m_Manager;
};

// The character shows up once because "keys" did not subscribe to characters.
TEST_F(FocusTest, KeysGoToTheFocusedWidgetAndTheSubscribers)
{
    m_Edit->SetChildFocused(m_Edit);
    EXPECT_EQ(m_Window->GetFocusedWidget(), m_Edit);
    EXPECT_TRUE(m_Edit->IsFocused());
    m_Manager.SendKeyDown('A', 0, 0);
    m_Manager.SendChar('a', 0, 0);
    EXPECT_EQ(m_Log, (EventLog{"edit focus", "edit keydown 65", "keys keydown 65 b", "edit char 97"}));

    m_Log.clear();
    m_Window->SetChildFocused(nullptr);
    EXPECT_EQ(m_Log, (EventLog{"edit blur"}));
    EXPECT_EQ(m_Window->GetFocusedWidget(), nullptr);
}

// Both windows have a focused widget and the main one has a subscriber too, but the open dialog
// shuts them out.
TEST_F(FocusTest, WithAChildWindowOpenKeysReachOnlyIt)
{
    m_Edit->SetChildFocused(m_Edit);
    boost::intrusive_ptr<CBaseWindow> dialog(new CBaseWindow(Identifier("dialog")));
    LogWidget* field = new LogWidget(&m_Log, "field", 10, 10, 1);
    dialog->AddWidget(field);
    field->SetChildFocused(field);
    m_Window->AddChildWindow(dialog);
    m_Log.clear();
    m_Manager.SendKeyDown(BW_ESC, 0, 0);
    EXPECT_EQ(m_Log, (EventLog{"field keydown 10014"}));
}

TEST_F(FocusTest, TheWindowForgetsAFocusedWidgetThatLeavesOrDies)
{
    m_Edit->SetChildFocused(m_Edit);
    m_Window->RemoveWidget(m_Edit);
    EXPECT_EQ(m_Window->GetFocusedWidget(), m_Edit); // still in the tree until the update
    // Frees the widget, so m_Edit must not be used from here on.
    m_Manager.Update();
    EXPECT_EQ(m_Window->GetFocusedWidget(), nullptr);
    m_Manager.SendKeyDown('B', 0, 0); // reaches no freed widget
    EXPECT_EQ(m_Log.back(), "keys keydown 66 b");

    // A grandchild focused when its whole branch goes at once.
    LogWidget* branch = new LogWidget(&m_Log, "branch", 10, 10, 1);
    LogWidget* leaf = new LogWidget(&m_Log, "leaf", 10, 10, 1);
    branch->AddWidget(leaf);
    m_Window->AddWidget(branch);
    leaf->SetChildFocused(leaf);
    EXPECT_EQ(m_Window->GetFocusedWidget(), leaf);
    // No update follows: the window must drop its link to "leaf" although only the parent,
    // "branch", was its direct child.
    m_Window->RemoveAllWidgets();
    EXPECT_EQ(m_Window->GetFocusedWidget(), nullptr);
    // Nothing is left to log this key. The test passes if the call does not touch the freed leaf.
    m_Manager.SendKeyDown('C', 0, 0);
}

// What a widget does when it hears of its focus (a script behind it): moves
// the focus on, or takes every widget out of the window and the window out
// of the manager. The focus ends where the last news put it, each widget says
// it is focused exactly when its window says so, and nothing freed is used.
TEST_F(FocusTest, AWidgetHearingOfItsFocusMayMoveItOnOrLetEverythingGo)
{
    struct Reacting : LogWidget
    {
        Reacting(EventLog* log, const char* id) : LogWidget(log, id, 10, 10, 1) {}
        void SetFocused(bool focused) override
        {
            // The base call comes first, so the news is logged and applied before the reaction
            // changes anything.
            LogWidget::SetFocused(focused);
            if (focused == onFocus && react)
            {
                // Taken out of the member before it runs, so focus news caused by the reaction
                // itself cannot start it a second time.
                std::function<void()> once;
                once.swap(react);
                once();
            }
        }
        bool onFocus = false;
        std::function<void()> react;
    };
    const struct
    {
        const char* what;
        bool onFocus;
        bool everything;
        EventLog log;
        const char* focused;
    } cases[] = {
        {"losing it, focuses a third", false, false, {"a focus", "a blur", "c focus"}, "c"},
        {"getting it, focuses a third",
         true,
         false,
         {"a focus", "a blur", "b focus", "b blur", "c focus"},
         "c"},
        {"losing it, lets everything go", false, true, {"a focus", "a blur"}, ""},
        {"getting it, lets everything go", true, true, {"a focus", "a blur", "b focus", "b blur"}, ""},
    };
    for (const auto& c : cases)
    {
        m_Window->RemoveAllWidgets();
        m_Log.clear();
        // Held here so that both can still be asked about their focus after the window has let
        // them go. The third belongs to the window alone.
        boost::intrusive_ptr<Reacting> a(new Reacting(&m_Log, "a")), b(new Reacting(&m_Log, "b"));
        LogWidget* third = new LogWidget(&m_Log, "c", 10, 10, 1);
        for (CWidget* w : std::initializer_list<CWidget*>{a.get(), b.get(), third})
            m_Window->AddWidget(w);
        a->SetChildFocused(a.get());
        Reacting& reacting = c.onFocus ? *b : *a;
        reacting.onFocus = c.onFocus;
        reacting.react = [&, everything = c.everything]
        {
            if (!everything)
                third->SetChildFocused(third);
            else
            {
                m_Window->RemoveAllWidgets();
                m_Manager.Clear();
            }
        };
        // Letting everything go frees the window too, while it is at work.
        const boost::intrusive_ptr<CBaseWindow> window(c.everything ? nullptr : m_Window);
        // Starts the chain. In the first case "a" is blurred and its reaction focuses "c"; the
        // request for "b" is then out of date and is dropped, so "b" logs nothing. In the second
        // "b" does get the focus and loses it again to "c". When everything goes while "b" has it,
        // "b" still hears a blur.
        b->SetChildFocused(b.get());
        EXPECT_EQ(m_Log, c.log) << c.what;
        const CWidget* focused = window ? window->GetFocusedWidget() : nullptr;
        EXPECT_EQ(focused ? focused->GetId().c_str() : "", std::string(c.focused)) << c.what;
        EXPECT_FALSE(a->IsFocused()) << c.what;
        EXPECT_EQ(b->IsFocused(), focused == b.get()) << c.what;
        // The manager has let go of the window and it is freed, so m_Window needs a new one before
        // the next case uses it.
        if (c.everything)
        {
            m_Window = new CBaseWindow(Identifier("w"));
            m_Manager.SetMainWindow(m_Window);
            m_Manager.Update();
        }
    }
}

// The caller's reference keeps the widget alive past the inner block, while the window goes at its
// end with the focus still set. The window must cut both the parent link and the focus on its way
// out.
TEST(Focus, AWindowThatDiesFirstLeavesNoLinkInItsWidget)
{
    EventLog log;
    boost::intrusive_ptr<LogWidget> edit(new LogWidget(&log, "edit", 10, 10, 1));
    {
        boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow(Identifier("w")));
        window->AddWidget(edit);
        edit->SetChildFocused(edit.get());
    }
    EXPECT_EQ(edit->GetParentWidget(), nullptr);
    EXPECT_FALSE(edit->IsFocused()) << "no window holds its focus";
    edit.reset(); // its destructor must not reach the freed window
}

// The two widgets between do not override the handler, so the base one passes the action up. The
// sender stays the widget that started it, not the last one climbed through.
TEST(Actions, ClimbToTheWindowThroughEveryAncestor)
{
    struct Listener : CBaseWindow
    {
        void OnChildAction(const char* action, CWidget* sender) override
        {
            heard.push_back(std::string(action) + " from " + sender->GetId().c_str());
        }
        EventLog heard;
    };
    boost::intrusive_ptr<Listener> window(new Listener());
    EventLog log;
    LogWidget* outer = new LogWidget(&log, "outer", 10, 10);
    LogWidget* inner = new LogWidget(&log, "inner", 10, 10);
    outer->AddWidget(inner);
    window->AddWidget(outer);
    inner->OnChildAction("pressed", inner);
    EXPECT_EQ(window->heard, (EventLog{"pressed from inner"}));
}

// A window that lets its widgets go when it hears an action (a script behind
// it clears the panel): each widget the action climbed through is held until
// its own handling after its parent's is done.
TEST(Actions, AWidgetTheWindowLetsGoFinishesItsOwnHandling)
{
    // Empties itself in the middle of the climb, while the handlers of both panels are still
    // waiting for their parent's call to return.
    struct Letting : CBaseWindow
    {
        void OnChildAction(const char* action, CWidget*) override
        {
            heard.push_back(action);
            RemoveAllWidgets();
        }
        EventLog heard;
    };
    struct Panel : CWidget
    {
        explicit Panel(EventLog* events) : CWidget(Identifier("panel"), 0, 0), log(events) {}
        // Uses its own id and log after the base call returns, which is only valid if something
        // keeps the panel alive until then.
        void OnChildAction(const char* action, CWidget* sender) override
        {
            CWidget::OnChildAction(action, sender);
            log->push_back(std::string(GetId().c_str()) + " after " + action);
        }
        EventLog* log;
    };
    // Makes SendAction public so that the test can start an action itself.
    struct Reporter : CWidget
    {
        Reporter() : CWidget(Identifier("button"), 0, 0) {}
        using CWidget::SendAction;
    };
    EventLog after;
    boost::intrusive_ptr<Letting> window(new Letting());
    // The panels are held by the tree alone, so nothing in the test would hide an early release.
    // The button is held by the test, to be checked at the end.
    Panel* inner = new Panel(&after);
    Panel* outer = new Panel(&after);
    boost::intrusive_ptr<Reporter> button(new Reporter());
    inner->AddWidget(button);
    outer->AddWidget(inner);
    window->AddWidget(outer);
    button->SendAction("pressed");
    EXPECT_EQ(window->heard, EventLog{"pressed"});
    // One line per panel, written as the calls return: the outer one first, then the inner one.
    EXPECT_EQ(after, (EventLog{"panel after pressed", "panel after pressed"}));
    EXPECT_TRUE(window->GetWidgets().empty());
    // The link to the inner panel must be gone once that panel is freed.
    EXPECT_EQ(button->GetParentWidget(), nullptr);
}
} // namespace
