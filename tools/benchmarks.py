#!/usr/bin/env python3
"""Runs every benchmark pair of a release build and prints one table.

Each benchmark binary of BUILD/bench runs once (bench_soak apart: `make soak`
runs it), every benchmark in it repeated REPETITIONS times (7) in random
order, pinned as the project measures: a binary that draws (its --bw_describe
says so) on 4 cores with 3 software rasteriser threads (LP_NUM_THREADS=3),
any other on one core. Without the cores to pin on it runs unpinned, and the
table says so.

The table has one line per pair: ours (BM_X) and the baseline (BM_X_baseline)
as median [min-max] of the repetitions in the pair's figure, the ratio of the
medians, what the baseline is (peer or lower bound) and the target, all from
the pair's declaration in its bench file (bench/benchpairs.h); the single
benchmarks follow. A pair whose benchmarks draw both sides in turn
(bench/graphics/benchsupport.h, DrawInTurn) is marked "in turn": its ratio is
the median [min-max] of every repetition's own ratio of the two sides. Each
binary's JSON and console output, the table and the table as JSON
(pairs.json) are written into BUILD/benchmarks/. The machine
line gives how long a cache line takes between two of the drawing cores and
back (tools/coreroundtrip) at the start and the end, and each drawing binary's
line the same just before it runs: on a virtual machine it can change by 4x as
the host places the cores, and the drawing pairs' main-thread CPU with it.

Fails (exit 1) when a binary exits with an error, a repetition reports one,
or two benchmarks pair up without a declaration.

Usage: benchmarks.py BUILD [BINARY_REGEX]
Environment: REPETITIONS (7); BENCH_CORES, the cores to pin on (a list such
as 0-3,8; default: every core the process may use).
"""

import json
import os
import platform
import re
import statistics
import subprocess
import sys
import time

DRAWING_CORES = 4
RASTER_THREADS = 3
APART = ("bench_soak",)
UNITS = {"ns": "ns", "us": "\u00b5s", "ms": "ms", "s": "s"}


def parse_cores(text):
    cores = []
    for part in text.split(","):
        if "-" in part:
            first, last = part.split("-")
            cores.extend(range(int(first), int(last) + 1))
        elif part.strip():
            cores.append(int(part))
    return cores


def core_list(cores):
    """0-3,8 for [0, 1, 2, 3, 8]."""
    parts, start = [], None
    for i, core in enumerate(cores):
        if start is None:
            start = core
        if i + 1 == len(cores) or cores[i + 1] != core + 1:
            parts.append(str(start) if start == core else "%d-%d" % (start, core))
            start = None
    return ",".join(parts)


def shown(name):
    """A run's name without the settings every repetition shares."""
    return "/".join(p for p in name.split("/") if not re.match(r"(iterations|min_time|repeats):|real_time$", p))


def binaries(build, pattern):
    found = []
    for folder, _, files in os.walk(os.path.join(build, "bench")):
        for name in files:
            path = os.path.join(folder, name)
            if (name.startswith("bench_") and name not in APART and os.access(path, os.X_OK)
                    and re.search(pattern, name)):
                found.append(path)
    return sorted(found, key=os.path.basename)


def describe(path, env):
    """What the binary declares: whether it draws, and its pairs."""
    out = subprocess.run([path, "--bw_describe"], env=env, capture_output=True, text=True, check=True).stdout
    draws, pairs = False, {}
    for line in out.splitlines():
        words = line.split()
        if words[:1] == ["draws"]:
            draws = words[1] == "yes"
        elif words[:1] == ["pair"] and len(words) == 5:
            pairs[words[1]] = {"kind": words[2].replace("_", " "), "figure": words[3],
                               "target": None if words[4] == "-" else float(words[4])}
    return draws, pairs


def machine():
    model = platform.processor() or "unknown processor"
    flags = set()
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name") and model in ("unknown processor", "x86_64", ""):
                    model = line.split(":", 1)[1].strip()
                if line.startswith("flags"):
                    flags = set(line.split(":", 1)[1].split())
    except OSError:
        pass
    widest = next((name for name, flag in (("AVX-512", "avx512bw"), ("AVX2", "avx2"), ("SSE2", "sse2"))
                   if flag in flags), "")
    return "%s, %d cores%s" % (model, os.cpu_count() or 0, ", " + widest if widest else "")


def load():
    return "%.1f" % os.getloadavg()[0]


def round_trip(build, cores):
    """A cache line's round trip between the first two drawing cores, in ns
    (tools/coreroundtrip), or None without the tool or the cores."""
    tool = os.path.join(build, "tools", "coreroundtrip", "bw_coreroundtrip")
    if len(cores) < 2 or not os.access(tool, os.X_OK):
        return None
    try:
        done = subprocess.run([tool, str(cores[0]), str(cores[1])], capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return done.stdout.strip() if done.returncode == 0 else None


def run_binary(path, draws, cores, out_dir, repetitions, base_env, trip=None):
    name = os.path.basename(path)
    env = dict(base_env)
    pin = None
    if draws:
        env["LP_NUM_THREADS"] = str(RASTER_THREADS)
        if len(cores) >= DRAWING_CORES:
            pin = cores[:DRAWING_CORES]
    elif cores:
        pin = cores[-1:]
    json_path = os.path.join(out_dir, name + ".json")
    args = [path, "--benchmark_repetitions=%d" % repetitions, "--benchmark_enable_random_interleaving=true",
            "--benchmark_counters_tabular=true", "--benchmark_out=" + json_path,
            "--benchmark_out_format=json"]
    where = ("cores " + core_list(pin)) if pin else "unpinned"
    if draws:
        where += ", %d raster threads" % RASTER_THREADS
        if trip:
            where += ", round trip %s ns" % trip
    started = time.time()
    with open(os.path.join(out_dir, name + ".txt"), "w") as log:
        code = subprocess.run(args, env=env, stdout=log, stderr=subprocess.STDOUT,
                              preexec_fn=(lambda: os.sched_setaffinity(0, pin)) if pin else None).returncode
    print("%-22s %-36s %4.0f s%s" % (name, where, time.time() - started,
                                     "" if code == 0 else "  exit %d" % code), flush=True)
    runs = []
    if os.path.exists(json_path):
        with open(json_path) as f:
            runs = json.load(f).get("benchmarks", [])
    return code, runs


def figure_of(run, figure):
    if figure in ("cpu_time", "real_time"):
        return run.get(figure), UNITS.get(run.get("time_unit", "ns"), run.get("time_unit"))
    return run.get(figure), ""


def summary(values):
    return {"median": statistics.median(values), "min": min(values), "max": max(values), "n": len(values)}


def number(value):
    if value is None:
        return "-"
    if abs(value) >= 100:
        return "%.0f" % value
    if abs(value) >= 10:
        return "%.1f" % value
    return "%.3g" % value


def spread(s, unit):
    if not s:
        return "not run"
    return "%s [%s-%s] %s" % (number(s["median"]), number(s["min"]), number(s["max"]), unit)


def collect(runs):
    """Repetitions by run name; names of runs that reported an error."""
    by_name, errors = {}, []
    for run in runs:
        if run.get("run_type") != "iteration":
            continue
        name = run.get("run_name", run["name"])
        if run.get("error_occurred"):
            errors.append("%s: %s" % (name, run.get("error_message", "error")))
            continue
        by_name.setdefault(name, []).append(run)
    return by_name, errors


def turn_ratios(runs):
    """For a pair whose benchmarks run both sides in turn (every repetition
    counts ours_cpu and baseline_cpu an iteration): the ratios of the
    repetitions of both; None for any other pair."""
    if not runs or not all(r.get("ours_cpu") and r.get("baseline_cpu") for r in runs):
        return None
    return summary([r["ours_cpu"] / r["baseline_cpu"] for r in runs])


def split_name(name):
    family, _, rest = name.partition("/")
    return family, ("/" + rest if rest else "")


def rows_of(binary, by_name, pairs):
    rows, singles, problems = [], [], []
    seen = set()
    for name in sorted(by_name):
        family, rest = split_name(name)
        if family.endswith("_baseline"):
            if family[:-len("_baseline")] + rest not in by_name:
                problems.append("%s: a baseline without its benchmark" % name)
            continue
        baseline = family + "_baseline" + rest
        if baseline not in by_name:
            singles.append({"binary": binary, "benchmark": shown(name),
                            "cpu": summary([r["cpu_time"] for r in by_name[name]]),
                            "real": summary([r["real_time"] for r in by_name[name]]),
                            "unit": UNITS.get(by_name[name][0].get("time_unit", "ns"))})
            continue
        seen.add(family)
        declared = pairs.get(family)
        if not declared:
            problems.append("%s: a pair without a declaration (BW_BENCH_PAIR)" % family)
            declared = {"kind": "undeclared", "figure": "cpu_time", "target": None}
        values = {}
        unit = ""
        for side, run_name in (("ours", name), ("baseline", baseline)):
            figures = [figure_of(r, declared["figure"]) for r in by_name[run_name]]
            if any(v is None for v, _ in figures):
                problems.append("%s: no figure %s" % (run_name, declared["figure"]))
                values[side] = None
                continue
            unit = figures[0][1]
            values[side] = summary([v for v, _ in figures])
        ratio = (values["ours"]["median"] / values["baseline"]["median"]
                 if values.get("ours") and values.get("baseline") and values["baseline"]["median"] else None)
        in_turn = turn_ratios(by_name[name] + by_name[baseline])
        if in_turn:
            ratio = in_turn["median"]
        rows.append({"binary": binary, "pair": shown(family + rest), "figure": declared["figure"], "unit": unit,
                     "ours": values.get("ours"), "baseline": values.get("baseline"), "ratio": ratio,
                     "in_turn": in_turn,
                     "kind": declared["kind"], "target": declared["target"],
                     "met": None if ratio is None or declared["target"] is None else ratio <= declared["target"]})
    for family, declared in sorted(pairs.items()):
        if family not in seen:
            rows.append({"binary": binary, "pair": family, "figure": declared["figure"], "unit": "",
                         "ours": None, "baseline": None, "ratio": None, "kind": declared["kind"],
                         "target": declared["target"], "met": None})
    return rows, singles, problems


def figure_name(row):
    names = {"cpu_time": "cpu", "real_time": "wall"}
    return names.get(row["figure"], row["figure"]) + (", in turn" if row.get("in_turn") else "")


def ratio_cell(row):
    if row["ratio"] is None:
        return "-"
    # Three places, so that a ratio just over its target is not shown as the target.
    turn = row.get("in_turn")
    if not turn:
        return "%.3f" % row["ratio"]
    return "%.3f [%.2f-%.2f]" % (row["ratio"], turn["min"], turn["max"])


IN_TURN_NOTE = ("in turn: both sides run in turn, one of each an iteration, in every repetition of either "
                "benchmark, so that they meet the machine at the same moments;\n  the ratio is the median "
                "[min-max] of the repetitions' own ratios of the two sides' CPU an iteration, ours and baseline "
                "each side's figure where it was timed")


def table(rows, singles):
    lines = []
    header = ("pair", "figure", "ours", "baseline", "ratio", "kind", "target")
    body = []
    for row in rows:
        target = "-" if row["target"] is None else "<= %g" % row["target"]
        if row["met"] is not None:
            target += " met" if row["met"] else " missed"
        body.append((row["pair"], figure_name(row), spread(row["ours"], row["unit"]),
                     spread(row["baseline"], row["unit"]), ratio_cell(row), row["kind"], target))
    widths = [max(len(r[i]) for r in [header] + body) for i in range(len(header))]
    for r in [header] + body:
        lines.append("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(r)).rstrip())
    if any(row.get("in_turn") for row in rows):
        lines.append(IN_TURN_NOTE)
    if singles:
        lines.append("")
        header = ("single benchmark", "cpu", "wall")
        body = [(s["benchmark"], spread(s["cpu"], s["unit"]), spread(s["real"], s["unit"])) for s in singles]
        widths = [max(len(r[i]) for r in [header] + body) for i in range(len(header))]
        for r in [header] + body:
            lines.append("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(r)).rstrip())
    return "\n".join(lines)


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-4], file=sys.stderr)
        return 2
    build = sys.argv[1]
    pattern = sys.argv[2] if len(sys.argv) > 2 else "."
    repetitions = int(os.environ.get("REPETITIONS", "7"))
    allowed = sorted(os.sched_getaffinity(0))
    cores = parse_cores(os.environ["BENCH_CORES"]) if os.environ.get("BENCH_CORES") else allowed
    cores = [c for c in cores if c in allowed]
    out_dir = os.path.join(build, "benchmarks")
    os.makedirs(out_dir, exist_ok=True)
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env.setdefault("ALSOFT_DRIVERS", "null")
    env["BW_HEADLESS"] = "1"

    notes = []
    if len(cores) < DRAWING_CORES:
        notes.append("only %d cores to pin on: the drawing binaries run unpinned" % len(cores))
    drawing = core_list(cores[:DRAWING_CORES]) if len(cores) >= DRAWING_CORES else "unpinned"
    single = core_list(cores[-1:]) if cores else "unpinned"
    load_before = load()
    trip_before = round_trip(build, cores[:DRAWING_CORES])
    print("%d repetitions each in random order; drawing binaries on cores %s with LP_NUM_THREADS=%d, "
          "the others on core %s" % (repetitions, drawing, RASTER_THREADS, single), flush=True)
    failures, rows, singles = [], [], []
    for path in binaries(build, pattern):
        name = os.path.basename(path)
        try:
            draws, pairs = describe(path, env)
        except (subprocess.CalledProcessError, OSError) as error:
            failures.append("%s: --bw_describe failed (%s)" % (name, error))
            continue
        trip = round_trip(build, cores[:DRAWING_CORES]) if draws else None
        code, runs = run_binary(path, draws, cores, out_dir, repetitions, env, trip)
        if code != 0:
            failures.append("%s: exit code %d (see %s.txt)" % (name, code, os.path.join(out_dir, name)))
        by_name, errors = collect(runs)
        failures.extend("%s: %s" % (name, e) for e in errors)
        binary_rows, binary_singles, problems = rows_of(name, by_name, pairs)
        failures.extend("%s: %s" % (name, p) for p in problems)
        rows.extend(binary_rows)
        singles.extend(binary_singles)

    heading = "machine: %s; load %s at the start, %s at the end" % (machine(), load_before, load())
    trip_after = round_trip(build, cores[:DRAWING_CORES])
    if trip_before and trip_after:
        heading += ("\ncache line between cores %d and %d and back: %s ns at the start, %s ns at the end "
                    "(the drawing pairs' main threads wait on it)" % (cores[0], cores[1], trip_before, trip_after))
    text = "\n".join([heading] + ["note: " + n for n in notes] + [""] + [table(rows, singles)])
    if failures:
        text += "\n\nfailed:\n" + "\n".join("  " + f for f in failures)
    print()
    print(text)
    with open(os.path.join(out_dir, "table.txt"), "w") as f:
        f.write(text + "\n")
    with open(os.path.join(out_dir, "pairs.json"), "w") as f:
        json.dump({"machine": machine(), "repetitions": repetitions, "drawing_cores": drawing,
                   "single_core": single, "raster_threads": RASTER_THREADS, "notes": notes,
                   "pairs": rows, "singles": singles, "failures": failures}, f, indent=1)
    print("\nJSON and output of every binary in %s" % out_dir)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
