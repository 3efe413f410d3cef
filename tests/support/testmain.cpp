// The main of every test binary: GoogleTest's, each test isolated from the
// ones before it; or, started as a test's second process, one child action.
#include "tests/support/isolation.h"
#include "tests/support/secondprocess.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (bwtest::RunChildActionIfAsked(argc, argv, &exitCode))
        return exitCode;
    ::testing::InitGoogleTest(&argc, argv);
    bwtest::InstallTestIsolation();
    return RUN_ALL_TESTS();
}
