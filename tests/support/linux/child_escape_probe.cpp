// Two tests in a program of their own. The first throws, in a child, something other
// than our Exception; the second notes each process it runs in. A child must end with
// its action, so the second runs once, in this process; its test checks the notes.
#include "tests/support/linux/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

TEST(ChildProcess, ThrowingSomethingElseEndsTheChildUnfinished)
{
    const ChildOutcome outcome = RunWithDeadline(10, [] { throw std::runtime_error("not ours"); });
    EXPECT_FALSE(outcome.finished);
    EXPECT_EQ(outcome.error, std::nullopt);
}

TEST(ChildProcess, TheNextTestRunsInTheTestProcessAlone)
{
    std::ofstream(std::getenv("TAMBLOR_PROBE_NOTES"), std::ios::app) << ::getpid() << '\n';
}
