/*
 * Checks on which thread and at what moment audio message boxes appear. Messages from a worker, or
 * raised under a CDeferAudioBoxes, wait in a queue until the main thread flushes it; otherwise the
 * main thread shows them at once. A recorder collects the boxes.
 */
#include "sound/audiomessages.h"

#include <thread>

#include <gtest/gtest.h>

#include "core/messagebox.h"

namespace
{
using bw::diag::message::CMessageBoxRecorder;

TEST(AudioMessages, WorkerThreadsHandTheirBoxesToTheMainThreadOnce)
{
    // Clears what earlier code may have left in the queue, so the count of 2 below is exact.
    bw::sound::FlushAudioMessages();
    bw::sound::SetAudioMainThread();
    CMessageBoxRecorder boxes;
    std::thread worker(
        []
        {
            // A hundred equal messages become one entry; with the warning that makes two pending.
            for (int pass = 0; pass < 100; ++pass) // a streaming thread failing every pass
                bw::sound::ShowAudioMessage("OpenAL error", "%s\nFile %s, line %i.", "Invalid Name",
                                            "sound\\openalpool", 7);
            bw::sound::ShowAudioWarning("Warning", "Cannot initialize audio subsystem.");
        });
    worker.join();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(2u, bw::sound::PendingAudioMessages());

    bw::diag::message::Supress(true);
    bw::sound::FlushAudioMessages();
    bw::diag::message::Supress(false);
    EXPECT_EQ(0u, bw::sound::PendingAudioMessages());
    // Suppressed, the error box stays hidden; the warning shows all the same.
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("Warning", boxes.Boxes()[0].caption);
}

TEST(AudioMessages, MainThreadShowsAtOnceUnlessItHoldsAPoolLock)
{
    bw::sound::SetAudioMainThread();
    CMessageBoxRecorder boxes;
    bw::sound::ShowAudioMessage("Error", "first %i", 1);
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("first 1", boxes.Boxes()[0].text);
    {
        // Boxes are held back until this object goes out of scope, even from an explicit flush.
        bw::sound::CDeferAudioBoxes locked;
        bw::sound::ShowAudioMessage("Error", "second");
        bw::sound::FlushAudioMessages(); // still under the lock: waits
        EXPECT_EQ(1u, boxes.Boxes().size());
    }
    bw::sound::FlushAudioMessages();
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("second", boxes.Boxes()[1].text);
}
} // namespace
