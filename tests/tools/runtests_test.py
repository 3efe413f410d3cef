#!/usr/bin/env python3
"""The test runner over scratch builds: two stand-in test binaries, one of
them run in shards; each writes down how it was started, and one shard can be
made to fail."""

import os
import subprocess
import tempfile
import unittest

RUNNER = os.environ.get("BW_RUNTESTS") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "run-tests.sh")

# A test binary's stand-in: its arguments, shard and environment go to a file
# of its folder named after the shard; it says two seeds, as a repeated,
# shuffled run does, and fails in the shard BW_FAIL_SHARD names.
PROGRAM = """#!/bin/bash
shard="${GTEST_SHARD_INDEX:-whole}"
{
    echo "args $*"
    echo "shards ${GTEST_TOTAL_SHARDS:-none}"
    echo "from ${FROM_ENVIRONMENT:-none}"
    echo "in $(pwd)"
} >"started.$shard"
echo "Note: Randomizing tests' orders with a seed of 123 ."
echo "Note: Randomizing tests' orders with a seed of 456 ."
[ "$shard" = "${BW_FAIL_SHARD:-}" ] && { echo "shard $shard fails"; exit 1; }
exit 0
"""


class ScratchBuild:
    """A build folder with tests/binaries.txt, tests/shards.txt and
    tests/environment.txt over the stand-ins "whole" and "sharded"."""

    def __init__(self, root):
        self.root = root
        os.makedirs(os.path.join(root, "tests"))
        lines = []
        for name in ("whole", "sharded"):
            folder = os.path.join(root, "tests", name)
            os.makedirs(folder)
            program = os.path.join(folder, "tests_" + name)
            with open(program, "w") as f:
                f.write(PROGRAM)
            os.chmod(program, 0o755)
            lines.append(folder + "\t" + program + "\n")
        self.write("tests/binaries.txt", "".join(lines))
        self.write("tests/shards.txt", self.program("sharded") + "\t3\n")
        self.write("tests/environment.txt", "FROM_ENVIRONMENT=yes\n")

    def write(self, path, text):
        with open(os.path.join(self.root, path), "w") as f:
            f.write(text)

    def program(self, name):
        return os.path.join(self.root, "tests", name, "tests_" + name)

    def started(self, name, shard):
        path = os.path.join(self.root, "tests", name, "started." + shard)
        if not os.path.exists(path):
            return None
        with open(path) as f:
            return f.read()

    def run(self, **environment):
        env = dict(os.environ)
        env.update(environment)
        return subprocess.run(["bash", RUNNER, self.root, "2"], env=env, capture_output=True, text=True)


class RunTestsTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.build = ScratchBuild(self.scratch.name)

    def tearDown(self):
        self.scratch.cleanup()

    def test_each_binary_runs_whole_or_in_its_shards_shuffled_and_twice(self):
        run = self.build.run()
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        folder = os.path.join(self.build.root, "tests", "whole")
        self.assertEqual(self.build.started("whole", "whole"),
                         "args --gtest_shuffle --gtest_repeat=2\nshards none\nfrom yes\nin " + folder + "\n")
        for shard in ("0", "1", "2"):
            started = self.build.started("sharded", shard)
            self.assertIsNotNone(started, shard)
            self.assertIn("args --gtest_shuffle --gtest_repeat=2\nshards 3\nfrom yes\n", started)
        self.assertIsNone(self.build.started("sharded", "3"))
        self.assertIsNone(self.build.started("sharded", "whole"))
        for name in ("passed tests_whole (", "passed tests_sharded.shard0 (", "passed tests_sharded.shard2 ("):
            self.assertIn(name, run.stdout)
        self.assertIn("test binaries run whole (passes: 2) in ", run.stdout)

    def test_a_failed_shard_is_told_with_the_command_that_runs_it_again(self):
        run = self.build.run(BW_FAIL_SHARD="1")
        self.assertEqual(run.returncode, 1)
        self.assertIn("FAILED tests_sharded.shard1 (", run.stdout)
        self.assertIn("shard 1 fails\n", run.stdout)
        again = "GTEST_TOTAL_SHARDS=3 GTEST_SHARD_INDEX=1 " + self.build.program("sharded") + \
            " --gtest_shuffle --gtest_repeat=2 --gtest_random_seed=123\n"
        self.assertIn("FAILED tests_sharded.shard1 (exit status 1); again in the same order:\n", run.stdout)
        self.assertIn(again, run.stdout)
        self.assertIn("FROM_ENVIRONMENT=yes", run.stdout)
        self.assertIn("passed tests_sharded.shard0 (", run.stdout)

    def test_the_passes_are_test_repeats(self):
        run = self.build.run(TEST_REPEAT="1")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("args --gtest_shuffle --gtest_repeat=1\n", self.build.started("whole", "whole"))
        self.assertIn("args --gtest_shuffle --gtest_repeat=1\n", self.build.started("sharded", "0"))
        self.assertIn("test binaries run whole (passes: 1) in ", run.stdout)


if __name__ == "__main__":
    unittest.main()
