// Links to Lua states that their holders do not own.
#include "script/statelink.h"

#include "script/lua.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using bw::lua::CLua;
using bw::lua::CStateLink;

TEST(StateLink, ForgetsItsStateWhenTheStateGoes)
{
    CStateLink link;
    std::unique_ptr<CLua> state(new CLua("linked", false));
    link.Reset(state.get());
    EXPECT_EQ(link.Get(), state.get());
    state.reset();
    EXPECT_EQ(link.Get(), nullptr);
}

TEST(StateLink, LinksThatMoveOnOrGoFirstLeaveTheStateAlone)
{
    CLua first("first", false), second("second", false);
    CStateLink moved;
    moved.Reset(&first);
    moved.Reset(&second);
    moved.Reset(&second);
    EXPECT_EQ(moved.Get(), &second);
    {
        std::unique_ptr<CStateLink> gone(new CStateLink());
        gone->Reset(&first);
    }
    // The states end after both links: neither tells a link that is gone or
    // no longer theirs.
}

TEST(StateLink, AStateThatGoesForgetsEveryLink)
{
    CStateLink a, b;
    {
        CLua shared("shared", false);
        a.Reset(&shared);
        b.Reset(&shared);
    }
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), nullptr);
}
} // namespace
