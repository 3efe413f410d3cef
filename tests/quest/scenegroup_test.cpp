/*
 * Checks how a scene group switches between its states, how fades run, and which state the
 * inventory shows. SetCurrent changes the states' hidden flags and, for a long enough time, queues
 * CAlphaEffect objects in CEffectsList. The list steps its effects in Update from the time of a
 * timer group; an effect writes its object's transparency and sets it to -1 when it ends. The list
 * is shared by the whole binary, so both fixtures clear it before and after each test.
 */
#include "quest/scenegroup.h"

#include <gtest/gtest.h>

#include "core/timemanager.h"
#include "quest/effects.h"
#include "quest/objectsbox.h"
#include "quest/quest.h"
#include "tests/quest/questtest.h"

using namespace qe;
using questtest::MakeImage;

namespace
{
const int Hidden = CBaseSceneObject::ObjectFlagHidden;

// The group has the states "a", "b" and "c" in this order, and only "a" is visible at the start.
class SceneGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CEffectsList::Instance()->Clear();
        m_Group = new CSceneGroup();
        const CBaseSceneObject* previous = nullptr;
        for (const char* id : {"a", "b", "c"})
        {
            SceneObjectPtrT state(MakeImage(id, "red", FloatVector(0, 0), FloatVector(16, 16)));
            state->SetParentGroup(m_Group.get());
            // InsertChild puts the state after the one given, and null means the front. previous
            // stays valid after the loop's own pointer is gone, because the group holds the state.
            m_Group->InsertChild(state, previous);
            previous = state.get();
        }
        State("b").RaiseObjectFlag(Hidden);
        State("c").RaiseObjectFlag(Hidden);
    }
    void TearDown() override { CEffectsList::Instance()->Clear(); }

    // The result is dereferenced at once, so the id has to be that of a state in the group.
    CBaseSceneObject& State(const char* id) { return *m_Group->GetStateById(ObjectId(id)); }
    // The ids come in group order with nothing between them; an empty string means that every
    // state is hidden.
    std::string Visible()
    {
        std::string ids;
        for (const SceneObjectPtrT& child : m_Group->GetChilds())
            if (!child->ReadObjectFlag(Hidden))
                ids += child->GetId().c_str();
        return ids;
    }
    // "<id>:<rising><hold>" of each effect in the list.
    std::string Effects()
    {
        std::string text;
        for (const EffectPtrT& effect : CEffectsList::Instance()->GetEffects())
        {
            // The cast needs every effect in the list to be a CAlphaEffect, which holds for those
            // that SetCurrent adds. A hidden state that stays hidden has no entry.
            const CAlphaEffect& alpha = static_cast<const CAlphaEffect&>(*effect);
            text += std::string(alpha.GetObject()->GetId().c_str()) + ":" + (alpha.IsRising() ? "r" : "f") +
                    (alpha.IsHold() ? "h" : "-") + " ";
        }
        return text;
    }

    boost::intrusive_ptr<CSceneGroup> m_Group;
};
} // namespace

TEST_F(SceneGroupTest, StatesKeepTheirInsertionOrder)
{
    ASSERT_EQ(m_Group->EnumChilds(), 3u);
    EXPECT_EQ(m_Group->GetChilds()[0]->GetId().CompareChars("a"), 0);
    EXPECT_EQ(m_Group->GetChilds()[2]->GetId().CompareChars("c"), 0);
    SceneObjectPtrT first(MakeImage("z", "red", FloatVector(), FloatVector()));
    m_Group->InsertChild(first, nullptr);
    EXPECT_EQ(m_Group->GetChilds()[0].get(), first.get());
    m_Group->RemoveChild(*first);
    // Removing a child that has already left is allowed and changes nothing. The local pointer
    // keeps the object alive for this second call.
    m_Group->RemoveChild(*first);
    EXPECT_EQ(m_Group->EnumChilds(), 3u);
}

TEST_F(SceneGroupTest, SwitchingAtOnceCreatesNoEffect)
{
    m_Group->SetCurrent(ObjectId("b"), false, 0, nullptr);
    EXPECT_EQ(Visible(), "b");
    EXPECT_EQ(Effects(), "");
    // Neither the switch with a time of 0 nor this repeat with 0.01 queues an effect; the next
    // test shows that a switch with 0.011 does.
    m_Group->SetCurrent(ObjectId("b"), true, 0.01f, nullptr);
    EXPECT_EQ(Effects(), "");
    EXPECT_TRUE(m_Group->IsCurrent(ObjectId("b")));
    EXPECT_FALSE(m_Group->IsCurrent(ObjectId("a")));
    EXPECT_TRUE(m_Group->FindState(ObjectId("a")));
    EXPECT_EQ(m_Group->GetFirstVisibleState().CompareChars("b"), 0);
}

TEST_F(SceneGroupTest, FadingSwitchGivesHoldToTheStateNearestTheEnd)
{
    m_Group->SetCurrent(ObjectId("b"), true, 0.5f, nullptr);
    EXPECT_EQ(Visible(), "b");
    // Effects are added from the last state to the first, so "b" comes before "a", and the first
    // one added gets the hold. "c" was hidden and stays hidden, so it gets no effect.
    EXPECT_EQ(Effects(), "b:rh a:f- ");
    // The state already shown alone: nothing more.
    m_Group->SetCurrent(ObjectId("b"), true, 0.5f, nullptr);
    EXPECT_EQ(Effects(), "b:rh a:f- ");
    // Emptied so that the text below shows only the effects of the next switch.
    CEffectsList::Instance()->Clear();
    m_Group->SetCurrent(ObjectId("c"), false, 0.011f, nullptr);
    EXPECT_EQ(Effects(), "c:r- b:f- ");
}

TEST_F(SceneGroupTest, AnUnknownIdHidesAndFadesOutEverything)
{
    // Now "a" and "c" are visible. An id that matches no state hides both and fades them out,
    // again from the end; "b" was hidden already and gets nothing.
    State("c").ClearObjectFlag(Hidden);
    m_Group->SetCurrent(ObjectId("none"), false, 100, nullptr);
    EXPECT_EQ(Visible(), "");
    EXPECT_EQ(Effects(), "c:f- a:f- ");
    EXPECT_TRUE(m_Group->GetFirstVisibleState().empty());
}

TEST_F(SceneGroupTest, NumbersCountFromOne)
{
    // 1 stands for the first state. Numbers outside 1 to 3 hide everything, just as an unknown id
    // does. Each case starts from what the one before left, so the switch is also tried from a
    // group with nothing visible.
    const struct
    {
        int number;
        const char* visible;
    } cases[] = {{2, "b"}, {1, "a"}, {3, "c"}, {0, ""}, {4, ""}, {-1, ""}};
    for (const auto& c : cases)
    {
        m_Group->SetCurrentByNumber(c.number);
        EXPECT_EQ(Visible(), c.visible) << c.number;
    }
    EXPECT_EQ(Effects(), "");
}

TEST_F(SceneGroupTest, PositionIsTheAverageOfTheVisibleStates)
{
    State("a").SetPos(FloatVector(10, 10));
    State("b").SetPos(FloatVector(50, 50));
    State("c").SetPos(FloatVector(30, 90));
    // Only "a" is visible, so the group's position is that of "a".
    EXPECT_EQ(m_Group->GetPos(), FloatVector(10, 10));
    State("a").RaiseObjectFlag(Hidden);
    // With no state visible, the average is taken over all of them: x = (10 + 50 + 30) / 3 = 30
    // and y = (10 + 50 + 90) / 3 = 50. A group without states gives (0, 0).
    EXPECT_EQ(m_Group->GetPos(), FloatVector(30, 50));
    EXPECT_EQ(CSceneGroup().GetPos(), FloatVector(0, 0));
}

TEST_F(SceneGroupTest, ACloneOwnsCopiesOfTheStates)
{
    boost::intrusive_ptr<CBaseSceneObject> copy(m_Group->Clone());
    const CSceneGroup& group = static_cast<const CSceneGroup&>(*copy);
    ASSERT_EQ(group.EnumChilds(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        // The states are copied, not shared: other pointers with the same ids in the same order,
        // and each copy names the new group as its parent.
        EXPECT_NE(group.GetChilds()[i].get(), m_Group->GetChilds()[i].get());
        EXPECT_EQ(group.GetChilds()[i]->GetParentGroup(), &group);
        EXPECT_EQ(group.GetChilds()[i]->GetId(), m_Group->GetChilds()[i]->GetId());
    }
}

TEST_F(SceneGroupTest, StatesForgetTheirGroupWhenTheyLeaveIt)
{
    SceneObjectPtrT a = m_Group->GetChilds()[0];
    m_Group->RemoveChild(*a);
    EXPECT_EQ(a->GetParentGroup(), nullptr);
    // "a" is gone, so this is "b". The local pointer lets it outlive the group, whose destruction
    // has to clear the state's link to it; otherwise the link would point to freed memory.
    SceneObjectPtrT b = m_Group->GetChilds()[0];
    m_Group.reset();
    EXPECT_EQ(b->GetParentGroup(), nullptr);
}

TEST_F(SceneGroupTest, TheSceneReachesTheStates)
{
    boost::intrusive_ptr<CScene> scene(new CScene());
    scene->InsertObject(m_Group, nullptr);
    // Inserting the group hands the scene on to its states, hidden ones included.
    EXPECT_EQ(State("c").GetParentScene(), scene.get());
    EXPECT_EQ(m_Group->GetType(), CBaseSceneObject::GroupType);
    // The state "a" is visible and covers this point, yet the group itself does not answer for it.
    EXPECT_FALSE(m_Group->IsContains(FloatVector(0, 0)));
}

// ---- Effects

class EffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CEffectsList::Instance()->Clear();
        m_Object = MakeImage("o", "red", FloatVector(), FloatVector(16, 16));
    }
    void TearDown() override { CEffectsList::Instance()->Clear(); }
    // The root group's time moves on; the list steps once.
    void Tick(int ms)
    {
        // The time has to move first, since the effects take their progress from it when the list
        // updates.
        bw::core::CTimeManager::GetInstance()->GetRootGroup()->Update(ms);
        CEffectsList::Instance()->Update();
    }
    size_t Running() const { return CEffectsList::Instance()->GetEffects().size(); }

    SceneObjectPtrT m_Object;
};

TEST_F(EffectsTest, RisingFallingAndHold)
{
    const struct
    {
        bool rising, hold;
        int step;
        float expected;
    } cases[] = {
        {true, false, 250, 0.5f},
        {false, false, 125, 0.75f},
        {true, true, 250, 1.0f},
        {false, true, 400, 1.0f},
    };
    // Without hold, the value is the share of the time passed: 250 / 500 = 0.5 when rising, 1 -
    // 125 / 500 = 0.75 when falling. With hold it stays at 1 in either direction.
    for (const auto& c : cases)
    {
        CEffectsList::Instance()->AddEffect(new CAlphaEffect(m_Object, c.rising, c.hold, 500, nullptr));
        Tick(c.step);
        EXPECT_FLOAT_EQ(m_Object->GetTransparency(), c.expected) << c.rising << c.hold;
        // At exactly 500 ms the effect is still in the list with its final value. It ends only
        // once the time has gone past that, here at 501 ms, and the object is then back at -1 for
        // the next case.
        Tick(500 - c.step);
        EXPECT_FLOAT_EQ(m_Object->GetTransparency(), c.rising || c.hold ? 1.0f : 0.0f) << "at 500 ms";
        EXPECT_EQ(Running(), 1u);
        Tick(1);
        EXPECT_EQ(m_Object->GetTransparency(), -1.0f);
        EXPECT_EQ(Running(), 0u);
    }
}

TEST_F(EffectsTest, APausedGroupHoldsTheFade)
{
    bw::core::CTimeManager* time = bw::core::CTimeManager::GetInstance();
    bw::core::CGroupTimer* group = time->AttachGroupTimer(bw::core::TimerGroupId(), nullptr);
    CEffectsList::Instance()->AddEffect(new CAlphaEffect(m_Object, true, false, 500, group));
    Tick(100);
    EXPECT_FLOAT_EQ(m_Object->GetTransparency(), 0.2f);
    // While the group is paused the 300 ms do not count for the effect. Of the 500 ms only 100
    // have passed before and 200 after the next tick, hence 0.2 and then 0.4.
    group->Pause(true);
    Tick(300);
    EXPECT_FLOAT_EQ(m_Object->GetTransparency(), 0.2f);
    group->Pause(false);
    Tick(100);
    EXPECT_FLOAT_EQ(m_Object->GetTransparency(), 0.4f);
    // The group goes, and its timers with it: the effect ends cleanly.
    time->RemoveGroupTimer(group);
    Tick(1);
    EXPECT_EQ(m_Object->GetTransparency(), -1.0f);
    EXPECT_EQ(Running(), 0u);
}

TEST_F(EffectsTest, PlainEffectsEndAtOnceAndClearKeepsTheLastStep)
{
    // The base effect has no duration and leaves the list at its first update.
    CEffectsList::Instance()->AddEffect(new CBaseEffect());
    EXPECT_EQ(Running(), 1u);
    Tick(1);
    EXPECT_EQ(Running(), 0u);
    CEffectsList::Instance()->AddEffect(new CAlphaEffect(m_Object, false, false, 500, nullptr));
    Tick(250);
    // Clear does not end the fade the way running out does: the object keeps the last value, 1 -
    // 250 / 500 = 0.5, and is not set to -1.
    CEffectsList::Instance()->Clear();
    EXPECT_FLOAT_EQ(m_Object->GetTransparency(), 0.5f);
}

TEST_F(EffectsTest, AShortEffectOnlyEndsTheFade)
{
    m_Object->SetTransparency(0.3f);
    // With a time this short the effect never writes a value of its own: the 0.3 set before stays
    // until the first update in which time has passed, which sets -1.
    CEffectsList::Instance()->AddEffect(new CAlphaEffect(m_Object, true, false, 0.05f, nullptr));
    Tick(0);
    EXPECT_FLOAT_EQ(m_Object->GetTransparency(), 0.3f);
    Tick(1);
    EXPECT_EQ(m_Object->GetTransparency(), -1.0f);
}

// Effects step in the order they were added: on one object the last one
// added sets the transparency that stays.
TEST_F(EffectsTest, EffectsStepInTheOrderTheyWereAdded)
{
    CEffectsList::Instance()->AddEffect(new CAlphaEffect(m_Object, true, false, 500, nullptr));
    CEffectsList::Instance()->AddEffect(new CAlphaEffect(m_Object, false, false, 500, nullptr));
    // Both effects write in this one update: the rising one 100 / 500 = 0.2, then the falling one
    // 1 - 0.2 = 0.8, which stays.
    Tick(100);
    EXPECT_FLOAT_EQ(m_Object->GetTransparency(), 0.8f);
}

// Clearing lets every effect go: one held nowhere else is destroyed and so
// lets go of its object.
TEST_F(EffectsTest, ClearDestroysTheEffectsOnlyTheListHeld)
{
    const unsigned before = m_Object->GetRefCount();
    EffectPtrT kept(new CAlphaEffect(m_Object, true, false, 500, nullptr));
    CEffectsList::Instance()->AddEffect(kept);
    CEffectsList::Instance()->AddEffect(new CAlphaEffect(m_Object, true, false, 500, nullptr));
    // Each effect holds one reference to its object. After Clear only the effect in kept is left,
    // so one of the two references remains, and kept is the only pointer to that effect.
    EXPECT_EQ(m_Object->GetRefCount(), before + 2);
    CEffectsList::Instance()->Clear();
    EXPECT_EQ(Running(), 0u);
    EXPECT_EQ(m_Object->GetRefCount(), before + 1);
    EXPECT_EQ(kept->GetRefCount(), 1u);
}

TEST_F(EffectsTest, DestroyingALevelEmptiesTheList)
{
    CEffectsList::Instance()->AddEffect(new CAlphaEffect(m_Object, true, false, 500, nullptr));
    {
        // The level is empty and has nothing to do with m_Object, yet its destruction clears the
        // shared list, including fades of objects outside the level.
        boost::intrusive_ptr<CLevel> level(new CLevel());
    }
    EXPECT_EQ(Running(), 0u);
}

TEST(FindObjectInventCondition, TheInventoryStateOfEachKindOfObject)
{
    struct Case
    {
        std::vector<std::pair<const char*, bool>> states; // id, hidden
        const char* chosen;                               // null: nothing
    };
    // The cases show the order of choice: "__inv" wins even when it is hidden and another state is
    // visible; otherwise a visible state is taken, and if all are hidden, the first one. A group
    // without states gives null.
    const Case cases[] = {
        {{{"h", true}, {"v", true}, {"__cur", false}}, "__cur"},
        {{{"h", true}, {"v", false}}, "v"},
        {{{"h1", true}, {"h2", true}}, "h1"},
        {{{"__cur", false}, {"__inv", true}, {"x", false}}, "__inv"},
        {{}, nullptr},
    };
    for (const Case& c : cases)
    {
        boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
        const CBaseSceneObject* previous = nullptr;
        for (const auto& state : c.states)
        {
            SceneObjectPtrT child(MakeImage(state.first, "red", FloatVector(0, 0), FloatVector(8, 8)));
            if (state.second)
                child->RaiseObjectFlag(Hidden);
            group->InsertChild(child, previous);
            previous = child.get();
        }
        // The group's states are passed over here without a parent group being set: the choice
        // needs only their ids, flags and order.
        CSceneObject* found = FindObjectInventCondition(group.get());
        if (!c.chosen)
            EXPECT_EQ(nullptr, found);
        else
            EXPECT_STREQ(c.chosen, found ? found->GetId().c_str() : "(none)");
    }
    SceneObjectPtrT single(MakeImage("one", "red", FloatVector(0, 0), FloatVector(8, 8)));
    // An object that is not a group stands for itself in the inventory, and null is accepted and
    // gives null.
    EXPECT_EQ(single.get(), FindObjectInventCondition(single.get()));
    EXPECT_EQ(nullptr, FindObjectInventCondition(nullptr));
}
