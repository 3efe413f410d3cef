/*
 * Tests the two wrapper types that own a timer or a group inside a CTimeManager. A timer is
 * attached first and its pointer handed to a wrapper, and from then on either side may end first:
 * a wrapper that goes removes its timer, and a timer that goes empties its wrapper. Copying a
 * wrapper clones the timer instead of sharing it.
 */
#include "core/timerwrapper.h"

#include "tests/core/logcapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace bw::core;

class TimerWrapperTest : public ::testing::Test
{
protected:
    TimerWrapperTest() : m_Manager(new CTimeManager([this] { return m_Now; })) {}

    void Frame(double ms)
    {
        m_Now += ms;
        m_Manager->Update();
    }

    double m_Now = 0;
    std::unique_ptr<CTimeManager> m_Manager;
};

TEST_F(TimerWrapperTest, AWrapperRemovesWhatItHoldsWhenItGoes)
{
    {
        CGroupTimerWrapper wrapper(m_Manager->AttachGroupTimer("held", nullptr));
        // Destroyed before the group's wrapper, in reverse order of declaration.
        CTimerWrapper timer(wrapper.Get()->AttachTimer());
        EXPECT_EQ(m_Manager->GetTimer("held"), wrapper.Get());
    }
    EXPECT_EQ(m_Manager->GetTimer("held"), nullptr);
    EXPECT_EQ(CTimerWrapper(nullptr).Get(), nullptr);
}

TEST_F(TimerWrapperTest, ACopyClonesTheTimerAndLivesApart)
{
    CTimerWrapper source(m_Manager->AttachTimer(nullptr));
    source.Get()->SetTime(250);
    {
        CTimerWrapper copy(source);
        ASSERT_NE(copy.Get(), source.Get());
        EXPECT_EQ(copy.Get()->GetTime(), 250);
        EXPECT_EQ(copy.Get()->GetGroup(), source.Get()->GetGroup());
    }
    // The end of the copy removed only the clone, so the source runs on: 250 + 16 = 266.
    Frame(16);
    ASSERT_TRUE(source.Get());
    EXPECT_EQ(source.Get()->GetTime(), 266);
    EXPECT_FALSE(CTimerWrapper(CTimerWrapper()).Get());
}

TEST_F(TimerWrapperTest, ATimerRemovedElsewhereOnlyEmptiesItsWrapper)
{
    CTimerWrapper wrapper(m_Manager->AttachTimer(nullptr));
    // Removed past the wrapper, which must drop its pointer, or its destructor would remove the
    // timer a second time.
    wrapper.Get()->Destroy();
    EXPECT_EQ(wrapper.Get(), nullptr);

    CGroupTimer* parent = m_Manager->AttachGroupTimer("parent", nullptr);
    CGroupTimerWrapper group(parent->AttachGroupTimer("child"));
    CTimerWrapper inner(group.Get()->AttachTimer());
    parent->Destroy();
    EXPECT_EQ(group.Get(), nullptr);
    EXPECT_EQ(inner.Get(), nullptr);
}

TEST_F(TimerWrapperTest, ATimerHasOneOwner)
{
    bwtest::LogCapture log;
    CTimer* timer = m_Manager->AttachTimer(nullptr);
    CTimerWrapper first(timer);
    // Two owners would both remove the timer at the end of the test, so the second is refused and
    // stays empty.
    CTimerWrapper second(timer);
    EXPECT_EQ(first.Get(), timer);
    EXPECT_EQ(second.Get(), nullptr);
    EXPECT_NE(log.Text().find("[timer][2]: timer refused: another object owns it"), std::string::npos);
}

TEST_F(TimerWrapperTest, AGroupCopyIsADeepCopyUnderTheSameParent)
{
    CGroupTimer* parent = m_Manager->AttachGroupTimer("parent", nullptr);
    CGroupTimerWrapper source(parent->AttachGroupTimer("child"));
    source.Get()->AttachTimer();
    CGroupTimerWrapper copy(source);
    ASSERT_TRUE(copy.Get());
    EXPECT_NE(copy.Get(), source.Get());
    EXPECT_EQ(copy.Get()->GetParent(), parent);
    EXPECT_TRUE(copy.Get()->GetId().empty());
}

TEST_F(TimerWrapperTest, TheRootGroupOutlivesAWrapperThatCannotRemoveIt)
{
    {
        CGroupTimerWrapper root(m_Manager->GetRootGroup());
        EXPECT_EQ(root.Get(), m_Manager->GetRootGroup());
    }
    // The root stays and no longer points at the gone wrapper.
    CGroupTimerWrapper again(m_Manager->GetRootGroup());
    // A root still tied to the first wrapper would be refused here as owned.
    EXPECT_EQ(again.Get(), m_Manager->GetRootGroup());
    // The manager goes first; the wrapper's destructor, which runs later, must find nothing to
    // remove.
    m_Manager.reset();
    EXPECT_EQ(again.Get(), nullptr);
}
TEST_F(TimerWrapperTest, AResetRemovesWhatItHeldAndACloneIsTiedToo)
{
    CTimerWrapper wrapper(m_Manager->AttachTimer(nullptr));
    CTimer* first = wrapper.Get();
    first->SetTime(40);
    CTimerWrapper copy(nullptr);
    copy.CloneFrom(wrapper);
    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_NE(copy.Get(), first);
    EXPECT_EQ(copy.Get()->GetTime(), 40);
    // The new timer is attached before Reset removes the old one, so it cannot have taken the
    // address that HasTimer is asked about.
    wrapper.Reset(m_Manager->AttachTimer(nullptr));
    EXPECT_FALSE(m_Manager->HasTimer(first));
    // Removed by someone else, each wrapper is emptied.
    m_Manager->RemoveTimer(copy.Get());
    EXPECT_EQ(copy.Get(), nullptr);
    wrapper.Get()->Destroy();
    EXPECT_EQ(wrapper.Get(), nullptr);
    wrapper.Reset(nullptr);
    EXPECT_EQ(wrapper.Get(), nullptr);
}
} // namespace
