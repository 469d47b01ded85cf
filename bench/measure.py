#!/usr/bin/python3
"""Measures the launcher against its floors and prints one table; bench/run starts it.

Every figure is a ratio of two medians taken in the same run, on the same virtual X server,
with the two sides alternated (A B A B), so that a slow moment of the machine hits both.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from statistics import median

SCREEN = "1280x1024x24"
CAPTURE_INTERVAL_MS = 120.0
# What the review waits for beyond a start-up: its 900 ms start, then 24 captures 120 ms apart.
REVIEW_SCHEDULE_S = 0.900 + 24 * 0.120
SNAPSHOT_DELAY_S = 0.450


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True, help="Release build directory")
    parser.add_argument("--out", required=True, help="JSON file to write")
    parser.add_argument("--quick", action="store_true", help="few runs, short rest window, no targets")
    return parser.parse_args()


class Settings:
    def __init__(self, quick):
        self.quick = quick
        self.paint_runs = 60 if quick else 400
        self.startup_runs = 3 if quick else 10
        self.rest_runs = 2 if quick else 5
        self.rest_window_s = 3.0 if quick else 10.0
        # The first reading waits for the window to be up: start-up takes about a second.
        self.rest_settle_s = 1.0
        self.review_runs = 2 if quick else 10
        self.capture_rounds = 1 if quick else 3


def start_xvfb():
    """One virtual X server for the whole measurement; it picks a free display itself."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        display = pipe.readline().strip()
    if not display:
        server.kill()
        sys.exit("Xvfb did not start")
    return server, ":" + display


def run_timed(command, workdir, env):
    """Whole-process wall time in seconds and peak resident memory in MiB of one run."""
    start = time.monotonic()
    process = subprocess.Popen(command, cwd=workdir, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{' '.join(command)} ended with {process.returncode}")
    return wall, usage.ru_maxrss / 1024.0


def cpu_seconds(pid):
    """CPU time of all the process's threads: the nanoseconds of each thread's schedstat, where
    the kernel has them (utime + stime count 10 ms ticks, too coarse for a few per cent)."""
    total, threads = 0, 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                total += int(schedstat.read().split()[0])
                threads += 1
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    if threads:
        return total / 1e9
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15; the split above starts at field 3.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_per_second_at_rest(command, workdir, env, settle, window):
    process = subprocess.Popen(command, cwd=workdir, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(settle)
        if process.poll() is not None:
            sys.exit(f"{' '.join(command)} ended early with {process.returncode}")
        cpu0, wall0 = cpu_seconds(process.pid), time.monotonic()
        time.sleep(window)
        cpu1, wall1 = cpu_seconds(process.pid), time.monotonic()
        if process.poll() is not None:
            sys.exit(f"{' '.join(command)} ended early with {process.returncode}")
        return (cpu1 - cpu0) / (wall1 - wall0)
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def alternate(runs, measure_ours, measure_floor):
    ours, floor = [], []
    for _ in range(runs):
        ours.append(measure_ours())
        floor.append(measure_floor())
    return ours, floor


def in_fresh_dir(action):
    """Runs action(dir) in a new temporary directory: no run sees another's files."""
    def wrapped():
        with tempfile.TemporaryDirectory(prefix="velmora-bench-") as workdir:
            return action(workdir)
    return wrapped


def figure(name, unit, ours, floor, runs, target, samples=None):
    ratio = ours / floor if floor else float("inf")
    result = {"figure": name, "unit": unit, "ours": ours, "floor": floor, "ratio": ratio,
              "runs": runs, "target": target}
    if samples:
        result["samples"] = {"ours": samples[0], "floor": samples[1]}
    return result


def json_of(command, env):
    output = subprocess.run(command, env=env, check=True, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True).stdout
    return json.loads(output.strip().splitlines()[-1])


def measure(settings, build, env, pin):
    program = os.path.join(build, "velmora-preview")
    bench = os.path.join(build, "bench")
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    picture = os.path.join(repo, "resources", "velmora_tessaly", "background-v1.png")
    figures, details = [], {}

    # 1. Paint: one paint of the frame against one plain blit, in one process.
    paint = json_of([os.path.join(bench, "bench_paint"), "--runs", str(settings.paint_runs)], env)
    figures.append(figure("Paint 960×640: frame vs blit", "ms", paint["ours_ms"], paint["floor_ms"],
                          paint["runs"], 2.0))
    details["paint"] = paint

    # 2. Start-up to a saved picture.
    snapshot = in_fresh_dir(lambda d: run_timed([program, "--snapshot"], d, env))
    snapshot_floor = in_fresh_dir(lambda d: run_timed([os.path.join(bench, "floor_snapshot"), picture], d, env))
    ours, floor = alternate(settings.startup_runs, snapshot, snapshot_floor)
    times = ([w for w, _ in ours], [w for w, _ in floor])
    memory = ([m for _, m in ours], [m for _, m in floor])
    figures.append(figure("Start-up to saved picture: time", "s", median(times[0]), median(times[1]),
                          settings.startup_runs, 1.15, times))
    figures.append(figure("Start-up to saved picture: peak memory", "MiB", median(memory[0]),
                          median(memory[1]), settings.startup_runs, 1.15, memory))

    # 3. Cost at rest: CPU seconds per wall second of a window left open.
    rest = in_fresh_dir(lambda d: cpu_per_second_at_rest(
        [program], d, env, settings.rest_settle_s, settings.rest_window_s))
    rest_floor = in_fresh_dir(lambda d: cpu_per_second_at_rest(
        [os.path.join(bench, "floor_rest"), picture], d, env, settings.rest_settle_s, settings.rest_window_s))
    ours, floor = alternate(settings.rest_runs, rest, rest_floor)
    figures.append(figure(f"Cost at rest ({settings.rest_window_s:g} s): CPU per wall second", "s/s",
                          median(ours), median(floor), settings.rest_runs, 1.5, (ours, floor)))

    # 4. Review schedule, free and pinned to one core: the whole run against its ideal, the
    # snapshot floor's start-up (its wall time less its 450 ms wait) plus the review's schedule.
    for pinned in (False, True):
        prefix = ["taskset", "-c", str(pin)] if pinned else []
        label = f" (pinned to CPU {pin})" if pinned else ""
        review = in_fresh_dir(lambda d: run_timed(prefix + [program, "--orrery-review"], d, env)[0])
        review_floor = in_fresh_dir(lambda d: run_timed(
            prefix + [os.path.join(bench, "floor_snapshot"), picture], d, env)[0])
        ours, floor = alternate(settings.review_runs, review, review_floor)
        ideal = median(floor) - SNAPSHOT_DELAY_S + REVIEW_SCHEDULE_S
        figures.append(figure("Review run vs ideal" + label, "s", median(ours), ideal,
                              settings.review_runs, 1.05, (ours, floor)))

        capture = json_of(prefix + [os.path.join(bench, "bench_capture"),
                                    "--rounds", str(settings.capture_rounds)], env)
        figures.append(figure("Review capture: median vs interval" + label, "ms",
                              capture["capture_median_ms"], CAPTURE_INTERVAL_MS, capture["captures"], 0.5))
        figures.append(figure("Review capture: worst vs interval" + label, "ms",
                              capture["capture_worst_ms"], CAPTURE_INTERVAL_MS, capture["captures"], 0.5))
        details["capture" + ("_pinned" if pinned else "")] = capture
    return figures, details


def print_table(figures, quick):
    header = ["figure", "ours", "floor", "ratio", "runs"] + ([] if quick else ["target", "met"])
    rows = []
    for f in figures:
        row = [f"{f['figure']} [{f['unit']}]", f"{f['ours']:.4g}", f"{f['floor']:.4g}",
               f"{f['ratio']:.3f}", str(f["runs"])]
        if not quick:
            row += [f"≤ {f['target']:g}", "yes" if f["met"] else "NO"]
        rows.append(row)
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    for r in [header] + rows:
        print("  ".join(cell.ljust(widths[i]) if i == 0 else cell.rjust(widths[i])
                        for i, cell in enumerate(r)))


def main():
    arguments = parse_arguments()
    settings = Settings(arguments.quick)
    server, display = start_xvfb()
    runtime = tempfile.mkdtemp(prefix="velmora-bench-runtime-")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime)
    env.pop("ORRERY_REVIEW_OUTPUT", None)
    pin = min(os.sched_getaffinity(0))
    try:
        figures, details = measure(settings, arguments.build, env, pin)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(runtime, ignore_errors=True)
    for f in figures:
        f["met"] = None if settings.quick else f["ratio"] <= f["target"]
    print_table(figures, settings.quick)
    with open(arguments.out, "w") as out:
        json.dump({"mode": "quick" if settings.quick else "full", "figures": figures, "details": details},
                  out, indent=2, ensure_ascii=False)
        out.write("\n")
    print(f"Written: {arguments.out}")
    if not settings.quick and not all(f["met"] for f in figures):
        print("Some targets are not met.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
