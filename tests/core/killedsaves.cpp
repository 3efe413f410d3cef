/*
 * Registers a child action that leaves a half-written save for each target, and runs it by name in
 * a second process, expecting 0 back.
 */
#include "tests/core/killedsaves.h"

#include "core/atomicfile.h"
#include "tests/support/secondprocess.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace bwtest
{
namespace
{
int KilledSavesInChild(const std::vector<std::string>& targets)
{
    for (const std::string& target : targets)
    {
        bw::core::CAtomicFile* file = new bw::core::CAtomicFile; // never destroyed: the process dies mid-save
        if (!file->Open(target) || !file->Write("half", 4))
            _exit(1);
    }
    // _exit runs no destructors or exit handlers, so nothing tidies up the open saves.
    _exit(0);
}
const bool g_KilledSaves = RegisterChildAction("killed-saves", &KilledSavesInChild);
} // namespace

void KillSavesMidWrite(const std::vector<std::string>& targets)
{
    EXPECT_EQ(RunChild("killed-saves", targets), 0);
}
} // namespace bwtest
