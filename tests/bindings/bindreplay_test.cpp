/*
 * Drives the recorder and the player of input events through their script names and checks the
 * results from C++. The scripts and the C++ side reach the same two instances, so a case can load
 * a file on one side and count its events on the other. Those instances outlive a case, so the
 * fixture stops both afterwards.
 */
#include "tests/bindings/boundlua.h"

#include "core/replay.h"
#include "tests/support/testsupport.h"

namespace
{
class ReplayApiTest : public bwtest::BoundApiTest
{
protected:
    void TearDown() override
    {
        // An assert that fails between Start and Stop would leave the instance running for the
        // next case.
        bw::replay::CRecord::CreateInstance()->Stop();
        bw::replay::CPlayback::CreateInstance()->Stop();
    }
    bwtest::TempDir dir;
};
} // namespace

TEST_F(ReplayApiTest, EveryNameIsDeclared)
{
    EXPECT_TRUE(RunLua(
        "local r = bw.replay\n"
        "assert(type(r.CRecord) == 'table' and type(r.CPlayback) == 'table')\n"
        "assert(type(r.g_Record.Instance) == 'function' and type(r.g_Playback.Instance) == 'function')\n"
        "assert(__get_typeex(r.g_Playback.Instance()) == 'bw.replay.CPlayback')"));
    // The class is declared, yet a script cannot construct one: it has to go through Instance.
    EXPECT_FALSE(RunLua("bw.replay.CRecord()"));
}

TEST_F(ReplayApiTest, ARecordingSavedByAScriptPlaysBack)
{
    const std::string path = dir.File("session.replay");
    EXPECT_TRUE(RunLua("local record = bw.replay.g_Record.Instance()\n"
                       "record.Start()\n"
                       "assert(record.IsRecording())\n"
                       "record.Stop()\n"
                       "assert(record.SaveEvents('" +
                       path +
                       "'))\n"
                       "local playback = bw.replay.g_Playback.Instance()\n"
                       "assert(playback.LoadEvents('" +
                       path +
                       "'))\n"
                       "playback.Start()\n"
                       "assert(playback.IsPlaying())\n"
                       "playback.Stop()\n"
                       "assert(not playback.IsPlaying())"));
    // Version 16, no events.
    EXPECT_EQ(bwtest::U32(16) + bwtest::U32(0), bwtest::ReadFile(path));
    // A number is not accepted as a path.
    EXPECT_FALSE(RunLua("bw.replay.g_Record.Instance().SaveEvents(5)"));
}

TEST_F(ReplayApiTest, AMissingOrForeignFileKeepsTheLoadedEvents)
{
    bw::replay::CPlayback* playback = bw::replay::CPlayback::CreateInstance();
    // Version 16, a count of 1 and one event of 16 bytes.
    bwtest::WriteFile(dir.File("good"), bwtest::U32(16) + bwtest::U32(1) + std::string(16, '\0'));
    // The same content except for the version, so only that can cause the refusal.
    bwtest::WriteFile(dir.File("old"), bwtest::U32(15) + bwtest::U32(1) + std::string(16, '\0'));
    ASSERT_TRUE(playback->LoadEvents(bwtest::Wide(dir.File("good"))));
    EXPECT_TRUE(
        RunLua("assert(bw.replay.g_Playback.Instance().LoadEvents('" + dir.File("missing") + "') == false)"));
    // A missing file is answered with false alone, without a box.
    EXPECT_EQ(0u, ErrorCount());
    EXPECT_EQ(1u, playback->GetEventCount());
    // Run is used directly because RunLua would treat the expected report as a failure.
    lua.Run("bw.replay.g_Playback.Instance().LoadEvents('" + dir.File("old") + "')");
    // The version box, and the events loaded before are still there.
    ASSERT_EQ(1u, ErrorCount());
    EXPECT_EQ(1u, playback->GetEventCount());
}
