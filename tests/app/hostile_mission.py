#!/usr/bin/env python3
"""The real orv7 playing a copy of demo mission 1 whose mission script carries hostile work.

  hostile_mission.py ORV7 DATA KDFPACK SOURCE BUILDER MISSIONTABLE [FRAME_MS RESIDENT_MB]

Builds a copy of the demo data (SOURCE, through BUILDER) whose mission script has
hostile_mission.lua appended: every case of it runs in a frame of its own while the mission plays
and ends as a script error. Runs orv7 headless, unpaced on the simulated 60 Hz clock, with a frame
mark every frame, until the mission's time passes the last case, then ends it on SIGINT (a run
that stalls is ended by the test's time limit). Checks, from the mission's first flight line on:
  - with ORV_TIME_BOUNDS=1 (the CTest entry orv7_hostile_mission_times, label timing, outside the
    suite's run: a figure of the machine), no frame takes longer than FRAME_MS of wall time
    (between two frame marks; 100 by default); the worst frame is printed always;
  - the resident memory the marks report stays under RESIDENT_MB (400 by default: the demo
    mission alone peaks at about 215 MB, the script heap's cap is 32 MiB);
  - every case was reported as a script error and the mission flew on past the last;
  - no run of the priced cases (the sorts and joins) was ended by the time bound but by the budget
    (each run the time bound ends logs a line before its error; their count is printed);
  - the run exits 0.
Prints the worst frame (and the case running then), the peak resident memory and the errors.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FRAME_MS = 100.0
RESIDENT_MB = 400.0
MARK = re.compile(r"^\[win32\] frame (\d+) pumped, resident (\d+) kB")
FLIGHT = re.compile(r"^flight: frame (\d+) t ([0-9.]+) s")
CASES = re.compile(r"^local cases = \{$")
ERROR = re.compile(r"^lua: script coroutine: ")
BACKSTOP = re.compile(r"^lua: run ended by its time bound")
ERROR_LINE = re.compile(r"^lua: [^\[]*\[[^\]]*\]:(\d+): |^lua: [^:]*: [^:]*:(\d+): ")


def priced_lines(path):
    """The lines of the priced cases in the hostile script."""
    lines, inside = set(), False
    with open(path) as f:
        for n, line in enumerate(f, 1):
            if line.startswith("  -- priced as they go"):
                inside = True
            elif line.startswith("  -- end of the priced cases"):
                break
            elif inside:
                lines.add(n)
    return lines


def count_cases(path):
    n, inside = 0, False
    with open(path) as f:
        for line in f:
            if CASES.match(line):
                inside = True
            elif inside and line.startswith("}"):
                break
            elif inside and re.match(r"^  function\(\)", line):
                n += 1
    return n


def main():
    global FRAME_MS, RESIDENT_MB
    if len(sys.argv) not in (7, 9):
        print(__doc__)
        return 2
    orv7, data, kdfpack, source, builder, missiontable = sys.argv[1:7]
    if len(sys.argv) == 9:
        FRAME_MS, RESIDENT_MB = float(sys.argv[7]), float(sys.argv[8])
    orv7 = os.path.abspath(orv7)
    here = os.path.dirname(os.path.abspath(__file__))
    hostile = os.path.join(here, "hostile_mission.lua")
    cases = count_cases(hostile)
    last_case_s = 1.0 + 0.2 * cases
    work = tempfile.mkdtemp(prefix="orv7-hostile-")
    try:
        src = os.path.join(work, "src")
        shutil.copytree(source, src)
        with open(os.path.join(src, "mission_script.lua")) as f:
            offset = f.read().count("\n") + 1
        priced = {offset + n for n in priced_lines(hostile)}
        with open(os.path.join(src, "mission_script.lua"), "a") as out, open(hostile) as f:
            out.write("\n" + f.read())
        built = os.path.join(work, "data")
        shutil.copytree(data, built)
        r = subprocess.run(["cmake", f"-DSOURCE={src}", f"-DWORK={work}/build", f"-DOUT={built}",
                            f"-DKDFPACK={kdfpack}", f"-DMISSIONTABLE={missiontable}", "-P", builder],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            print("FAILED: building the hostile copy\n" + r.stderr)
            return 1
        home = os.path.join(work, "home")
        os.makedirs(os.path.join(home, "Documents", "VESKO"))
        os.makedirs(os.path.join(work, "run"))
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(work, "run"), ORV_SIM_CLOCK="60",
                   ORV_D3D_UNPACED="1", ORV_SIM_FRAMES="0", ORV_SIM_FRAME_MARKS="1", ORV_XINPUT_PADS="0",
                   ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2")
        for k in ("ORV_D3D_FAIL_CREATE_DEVICE", "ORV_STEAM_INIT_FAIL", "ORV_XINPUT_SCRIPT", "ORV_XINPUT_SCRIPT_CLOCK"):
            env.pop(k, None)
        def fly():
            proc = subprocess.Popen([orv7], cwd=built, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            flying = False
            last_mark = None
            worst_ms, worst_frame, worst_t = 0.0, 0, 0.0
            peak_kb, mission_t, errors, ended = 0, 0.0, [], False
            log = []
            backstops, backstop_pending, backstopped, backstopped_priced = 0, False, [], []
            for raw in proc.stderr:
                now = time.perf_counter()
                text = raw.decode("utf-8", "replace").rstrip("\n")
                if len(log) < 200000:
                    log.append(text)
                m = FLIGHT.match(text)
                if m:
                    flying = True
                    mission_t = float(m.group(2))
                    if mission_t >= last_case_s + 2.0 and not ended:
                        ended = True
                        proc.send_signal(signal.SIGINT)
                if BACKSTOP.match(text):
                    backstops += 1
                    backstop_pending = True
                elif backstop_pending and text.startswith("lua: "):
                    backstop_pending = False
                    backstopped.append(text)
                    m = ERROR_LINE.match(text)
                    if m and int(m.group(1) or m.group(2)) in priced:
                        backstopped_priced.append(text)
                if ERROR.match(text):
                    errors.append(text)
                m = MARK.match(text)
                if m and flying and not ended:
                    peak_kb = max(peak_kb, int(m.group(2)))
                    if last_mark is not None and (now - last_mark) * 1000 > worst_ms:
                        worst_ms, worst_frame, worst_t = (now - last_mark) * 1000, int(m.group(1)), mission_t
                    last_mark = now
            # A frame that never ended (the run stalled until the watchdog) counts to its end.
            if last_mark is not None and not ended and (time.perf_counter() - last_mark) * 1000 > worst_ms:
                worst_ms, worst_t = (time.perf_counter() - last_mark) * 1000, mission_t
            code = proc.wait()
            return worst_ms, worst_frame, worst_t, peak_kb, mission_t, errors, ended, log, code, backstopped, backstopped_priced

        time_bounded = os.environ.get("ORV_TIME_BOUNDS") == "1"
        worst_ms, worst_frame, worst_t, peak_kb, mission_t, errors, ended, log, code, backstopped, backstopped_priced = fly()
        # A frame over the bound that is no stall (under a second) may be the machine's, not the
        # game's: one more run decides it (a stalling case stalls every run).
        if time_bounded and FRAME_MS < worst_ms < 1000.0 and code == 0 and ended:
            print(f"hostile mission: worst frame {worst_ms:.1f} ms in the first run; flying once more")
            worst_ms, worst_frame, worst_t, peak_kb, mission_t, errors, ended, log, code, backstopped, backstopped_priced = fly()
        fail = False
        print(f"hostile mission: {cases} cases, worst frame {worst_ms:.1f} ms (frame {worst_frame}, mission "
              f"time {worst_t:.2f} s), peak resident {peak_kb / 1024:.1f} MB, {len(errors)} script errors")
        for e in errors:
            print("  " + e[:160])
        print(f"hostile mission: {len(backstopped)} runs ended by the time bound, {len(backstopped_priced)} of "
              f"them priced cases (lines {min(priced)}-{max(priced)})")
        for e in backstopped:
            print("  time bound: " + e[:160])

        def check(name, ok):
            nonlocal fail
            print(("ok: " if ok else "FAILED: ") + name)
            fail = fail or not ok

        check("the run exits 0", code == 0)
        check(f"the mission flew past the last case ({last_case_s + 2.0:.1f} s)", ended)
        if time_bounded:
            check(f"no frame took longer than {FRAME_MS:.0f} ms", 0 < worst_ms <= FRAME_MS)
        check(f"the resident memory stayed under {RESIDENT_MB:.0f} MB", 0 < peak_kb <= RESIDENT_MB * 1024)
        # Whether the wall-time backstop came first depends on the machine's speed: checked with the
        # time bounds only.
        if time_bounded:
            check("the budget, not the time bound, ended the priced cases", not backstopped_priced)
        check("every case ended as a script error", len(set(errors)) >= min(cases, 12) and len(errors) >= cases)
        if fail:
            print("\n".join(log[-60:]))
        return 1 if fail else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
