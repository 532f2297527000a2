#!/usr/bin/env python3
"""Times the headless frame of the title screen and of the first-flight mission.

  frame_time.py ORV7 DATA [--frames N] [--repeat R] [--only title|mission|fight] [--callgrind DIR]

Runs the real orv7 unpaced on the simulated 60 Hz clock in a copy of DATA, with HOME and the
runtime folder in a temporary folder, and prints for each screen the wall time and the CPU time
(all threads) a frame and the process's peak memory (resident set):

  title:    the run that stops at the press-start screen ("movie 101000 loaded"), timed from the
            window's first frame mark (ORV_SIM_FRAME_MARKS) after it to the mark N frames later;
  mission:  the campaign walk with a centred pad, timed from the "flight:" line of mission time
            1 s to the one N frames later;
  fight:    only when asked (--only fight): the same mission with the pad firing the missile at
            mission frame 60, from 1 s for N frames but at most 780 (to 14 s): the frames of the
            missile's trail, the kill's explosion and the falling wreck's smoke.
Each run is then ended with SIGINT. Each figure is the best and the median of R runs.

With --callgrind DIR every run goes under valgrind's callgrind: its counts are zeroed at the
first mark and dumped into DIR at the last, and the instructions a frame are printed beside the
(then much slower) times; callgrind_annotate reads the dumps.

Exit 1 when a run fails or misses its lines.
"""
import argparse
import glob
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")
FLIGHT = re.compile(r"^flight: frame (\d+) t ([0-9.]+) s")
MARK = re.compile(r"^\[win32\] frame (\d+) pumped")
MARK_EVERY = 100
GOALS = {"title": 0.15, "mission": 0.6, "fight": 0.6}
FIGHT_FRAMES = 780


def cpu_seconds(pid):
    """User + system time of every thread of the process so far."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS
    except (OSError, IndexError, ValueError):
        return None


class Run:
    """One run of orv7 between two frame marks."""

    def __init__(self, name, frames, profile_dir):
        self.name = name
        self.frames = frames
        self.profile_dir = profile_dir
        self.armed = name != "title"  # the title's marks count once the title shows
        self.first = None
        self.start = self.end = None
        self.counted = 0
        self.instructions = None

    def env(self, base):
        env = dict(base, ORV_SIM_FRAMES="0")
        if self.name == "title":
            env["ORV_SIM_FRAME_MARKS"] = str(MARK_EVERY)
            env.pop("ORV_UI_SCRIPT", None)
        elif self.name == "fight":
            env.update(ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2", ORV_XINPUT_SCRIPT="60@0:0x2000;70@0:0")
        else:
            env.update(ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2", ORV_XINPUT_PADS="0")
        return env

    def frame_of(self, text):
        if self.name == "title":
            if "movie 101000 loaded" in text:
                self.armed = True
            m = MARK.match(text)
        else:
            m = FLIGHT.match(text)
        return int(m.group(1)) if m and self.armed else None

    def callgrind(self, pid, what):
        if self.profile_dir:
            subprocess.run(["callgrind_control", what, str(pid)], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)

    def on_line(self, text, proc):
        frame = self.frame_of(text)
        if frame is None or self.end is not None:
            return
        if self.first is None:
            self.callgrind(proc.pid, "-z")
            self.first = frame
            self.start = (time.perf_counter(), cpu_seconds(proc.pid))
        elif frame - self.first >= self.frames:
            self.end = (time.perf_counter(), cpu_seconds(proc.pid))
            self.counted = frame - self.first
            self.callgrind(proc.pid, "-d")
            proc.send_signal(signal.SIGINT)

    def go(self, orv7, cwd, base_env, timeout):
        cmd = [orv7]
        if self.profile_dir:
            out = os.path.join(self.profile_dir, f"callgrind.{self.name}.%p")
            cmd = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + cmd
        proc = subprocess.Popen(cmd, cwd=cwd, env=self.env(base_env), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        watchdog = threading.Timer(timeout, proc.kill)
        watchdog.start()
        for raw in proc.stderr:
            self.on_line(raw.decode("utf-8", "replace").rstrip("\n"), proc)
        watchdog.cancel()
        proc.stderr.close()
        _, status, usage = os.wait4(proc.pid, 0)
        code = os.waitstatus_to_exitcode(status)
        if code != 0 or self.end is None:
            raise RuntimeError(f"{self.name} run: exit {code}, marks {self.start is not None}/{self.end is not None}")
        if self.profile_dir:
            self.instructions = dumped_instructions(self.profile_dir, self.name, proc.pid)
        self.peak_kb = usage.ru_maxrss
        return self

    def wall_ms(self):
        return (self.end[0] - self.start[0]) * 1000 / self.counted

    def cpu_ms(self):
        return (self.end[1] - self.start[1]) * 1000 / self.counted


def dumped_instructions(folder, name, pid):
    """Instructions of the dump taken at the last mark (the first numbered dump of the run)."""
    dumps = sorted(glob.glob(os.path.join(folder, f"callgrind.{name}.{pid}.*")))
    for path in dumps:
        with open(path, errors="replace") as f:
            for line in f:
                if line.startswith("summary:") or line.startswith("totals:"):
                    return int(line.split()[1])
    return None


def summary(name, runs):
    walls = [r.wall_ms() for r in runs]
    cpus = [r.cpu_ms() for r in runs]
    best, median = min(walls), statistics.median(walls)
    goal = GOALS[name]
    line = (f"{name}: {runs[0].counted} frames, {best:.3f} ms a frame wall (best of {len(walls)}; median "
            f"{median:.3f}), {min(cpus):.3f} ms a frame CPU (median {statistics.median(cpus):.3f}), "
            f"peak {max(r.peak_kb for r in runs) / 1024:.1f} MB")
    counts = [r.instructions / r.counted for r in runs if r.instructions]
    if counts:
        line += f", {min(counts) / 1000:.1f} k instructions a frame (callgrind; times under valgrind)"
    else:
        line += f"; goal {goal} ms: {'within' if best <= goal else 'OVER'}"
    print(line, flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("orv7")
    ap.add_argument("data")
    ap.add_argument("--frames", type=int, default=3000)
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--only", choices=("title", "mission", "fight"))
    ap.add_argument("--callgrind", metavar="DIR")
    args = ap.parse_args()
    orv7 = os.path.abspath(args.orv7)
    profile_dir = os.path.abspath(args.callgrind) if args.callgrind else None
    if profile_dir:
        os.makedirs(profile_dir, exist_ok=True)
    timeout = 3600 if profile_dir else 600
    work = tempfile.mkdtemp(prefix="orv7-frametime-")
    try:
        home, rundir, data = (os.path.join(work, d) for d in ("home", "run", "data"))
        os.makedirs(os.path.join(home, "Documents", "VESKO"))
        os.makedirs(rundir)
        shutil.copytree(args.data, data)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=rundir, ORV_SIM_CLOCK="60", ORV_D3D_UNPACED="1")
        for name in ("ORV_D3D_FAIL_CREATE_DEVICE", "ORV_STEAM_INIT_FAIL", "ORV_XINPUT_SCRIPT", "ORV_XINPUT_PADS",
                     "ORV_D3D_LOSE_DEVICE", "ORV_D3D_CALL_LOG", "ORV_SIM_FRAME_MARKS"):
            env.pop(name, None)
        for name in ("title", "mission", "fight"):
            if args.only == name or (args.only is None and name != "fight"):
                frames = min(args.frames, FIGHT_FRAMES) if name == "fight" else args.frames
                runs = [Run(name, frames, profile_dir).go(orv7, data, env, timeout) for _ in range(args.repeat)]
                summary(name, runs)
    except RuntimeError as e:
        print(f"FAILED: {e}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
