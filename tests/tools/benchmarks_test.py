#!/usr/bin/env python3
"""The benchmark table over a scratch build: one stand-in bench binary whose
repetitions are written as Google Benchmark writes them, with one pair drawn
apart and one drawn in turn."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.environ.get("BW_BENCHMARKS") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "benchmarks.py")

# A stand-in bench binary: it declares its pairs, and writes the runs of
# runs.json (beside it) where --benchmark_out says.
PROGRAM = """#!/usr/bin/env python3
import os, shutil, sys
if "--bw_describe" in sys.argv:
    print("draws no")
    print("pair BM_Apart peer cpu_time 1.2")
    print("pair BM_Turn peer cpu_time 1.1")
    sys.exit(0)
out = next(a.split("=", 1)[1] for a in sys.argv if a.startswith("--benchmark_out="))
shutil.copy(os.path.join(os.path.dirname(sys.argv[0]), "runs.json"), out)
"""


def run(name, cpu, **counters):
    entry = {"name": name, "run_name": name, "run_type": "iteration", "cpu_time": cpu, "real_time": cpu,
             "time_unit": "us"}
    entry.update(counters)
    return entry


def runs():
    """BM_Apart: medians 150 and 100. BM_Turn: the medians of the sides
    timed apart are 301 and 101, while the repetitions drew ours 1.04-1.5
    times the baseline's CPU, with a median of 1.1015: over its target of
    1.1, which two places would show as 1.10."""
    apart = [run("BM_Apart", c) for c in (140, 150, 160)] + [run("BM_Apart_baseline", c) for c in (90, 100, 110)]
    ratios = (1.04, 1.102, 1.101, 1.103, 1.5, 1.05)
    turn = [run("BM_Turn", 300 + i, ours_cpu=ratios[i] * 1e-4, baseline_cpu=1e-4) for i in range(3)]
    turn += [run("BM_Turn_baseline", 100 + i, ours_cpu=ratios[3 + i] * 2e-4, baseline_cpu=2e-4) for i in range(3)]
    return apart + turn


class BenchmarksTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        folder = os.path.join(self.scratch.name, "bench", "stand")
        os.makedirs(folder)
        program = os.path.join(folder, "bench_stand")
        with open(program, "w") as f:
            f.write(PROGRAM)
        os.chmod(program, 0o755)
        with open(os.path.join(folder, "runs.json"), "w") as f:
            json.dump({"benchmarks": runs()}, f)

    def tearDown(self):
        self.scratch.cleanup()

    def table(self):
        env = dict(os.environ, REPETITIONS="3", BENCH_CORES="")
        done = subprocess.run([sys.executable, TOOL, self.scratch.name], env=env, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return {line.split()[0]: line for line in done.stdout.splitlines() if line.startswith("BM_")}

    def test_a_pair_drawn_apart_has_the_ratio_of_its_medians(self):
        row = self.table()["BM_Apart"]
        self.assertRegex(row, r"BM_Apart\s+cpu\s+150 \[140-160\] µs\s+100 \[90.0-110\] µs\s+1.500\s+peer\s+<= 1.2 missed")

    def test_a_pair_drawn_in_turn_has_the_median_of_its_repetitions_ratios(self):
        row = self.table()["BM_Turn"]
        self.assertRegex(row, r"BM_Turn\s+cpu, in turn\s+301 \[300-302\] µs\s+101 \[100-102\] µs\s+"
                              r"1.102 \[1.04-1.50\]\s+peer\s+<= 1.1 missed")
        with open(os.path.join(self.scratch.name, "benchmarks", "pairs.json")) as f:
            pair = next(p for p in json.load(f)["pairs"] if p["pair"] == "BM_Turn")
        self.assertEqual(pair["in_turn"]["n"], 6)


if __name__ == "__main__":
    unittest.main()
