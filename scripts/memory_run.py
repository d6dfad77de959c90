#!/usr/bin/env python3
"""Resident memory over a long headless run of the busiest scene, with a screenshot every 10 s.

    scripts/memory_run.py [--game BINARY] [--scene NAME] [--seconds S] [--every S]

The game runs headless for S seconds (default 600) of the scene played by the soak's scripted
player, writing a screenshot every --every seconds (default 10): those frames are rendered
offscreen, as a headless run with screenshots renders them. Each time a screenshot appears the
process's resident memory is read, so the samples fall at known moments of the run. The table
prints each sample beside the one after the first minute; flat means no leak.

Without --scene, every scene of the build list is timed for 30 s of play and the slowest is taken.
Use a release build (the default is build-rel/ringfire, then build/ringfire).
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def player_script(total):
    lines = []
    for t in range(0, int(total), 20):
        for b in ("Play", "Replay", "UseHealthStatUp", "NextBoss", "ContinueGame"):
            lines.append(f"{t}r waitclick {b}")
    steps = [["axis Horizontal 1"], ["press Fire2", "+release Fire2"], ["axis Horizontal 0", "press Fire1"],
             ["press Fire3", "+release Fire3"], ["axis Horizontal -1", "release Fire1"],
             ["press Fire2", "+release Fire2"], ["axis Horizontal 0.4"], ["axis Horizontal 0"]]
    t, n = 0.5, 0
    while t < total:
        for s in steps[n % len(steps)]:
            lines.append(f"{t + 0.15:.2f}r {s[1:]}" if s.startswith("+") else f"{t:.2f}r {s}")
        n += 1
        t += 1.25
    return "\n".join(lines) + "\n"


def rss_kb(pid, field="VmRSS"):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def busiest(game, scenes, work):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")
    script = os.path.join(work, "probe.txt")
    with open(script, "w") as f:
        f.write(player_script(30))
    timed = []
    for s in scenes:
        start = time.monotonic()
        subprocess.run([game, "--headless", "--scene", s, "--seconds", "30", "--input", script, "--data-dir",
                        os.path.join(work, "probe-" + s), "--log-level", "error"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        timed.append((time.monotonic() - start, s))
    timed.sort(reverse=True)
    print("30 s of play, wall time:", ", ".join(f"{s} {t * 1000:.0f} ms" for t, s in timed))
    return timed[0][1]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game")
    ap.add_argument("--scene")
    ap.add_argument("--seconds", type=int, default=600)
    ap.add_argument("--every", type=int, default=10)
    a = ap.parse_args()
    game = a.game
    if not game:
        for cand in ("build-rel/ringfire", "build/ringfire"):
            if os.access(os.path.join(ROOT, cand), os.X_OK):
                game = os.path.join(ROOT, cand)
                break
    if not game or not os.access(game, os.X_OK):
        sys.exit("memory_run.py: no game binary (build one, or pass --game)")
    with open(os.path.join(ROOT, "data", "build.json")) as f:
        scenes = json.load(f)["scenes"]
    with tempfile.TemporaryDirectory() as work:
        scene = a.scene or busiest(game, scenes, work)
        script = os.path.join(work, "player.txt")
        with open(script, "w") as f:
            f.write(player_script(a.seconds))
        shots = os.path.join(work, "shots")
        os.makedirs(shots)
        args = [game, "--headless", "--scene", scene, "--seconds", str(a.seconds), "--input", script,
                "--data-dir", os.path.join(work, "user"), "--log-level", "error"]
        times = list(range(a.every, a.seconds + 1, a.every))
        for t in times:
            args += ["--screenshot", os.path.join(shots, f"{t:06d}.png"), "--at", str(t)]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")
        env.pop("DISPLAY", None)
        start = time.monotonic()
        proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        samples = {}
        peak = 0
        while True:
            done = proc.poll() is not None
            for name in os.listdir(shots):
                t = int(name.split(".")[0]) if name.endswith(".png") else None
                if t is not None and t not in samples:
                    samples[t] = rss_kb(proc.pid)
            peak = max(peak, rss_kb(proc.pid, "VmHWM") or 0)
            if done:
                break
            time.sleep(0.002)
        wall = time.monotonic() - start
        err = proc.stderr.read().decode(errors="replace")
        if proc.returncode != 0:
            sys.exit(f"memory_run.py: the game exited {proc.returncode}:\n{err}")
    known = {t: v for t, v in samples.items() if v}
    if not known:
        sys.exit("memory_run.py: no sample taken (the run ended before its first screenshot was seen)")
    first = min(known, key=lambda t: abs(t - 60))
    base = known[first]
    print(f"{scene}: {a.seconds} s headless with a screenshot every {a.every} s, {wall:.1f} s wall")
    print(f"{'game time':>10} {'resident MB':>12} {'vs ' + str(first) + ' s':>10}")
    for t in sorted(known):
        print(f"{t:>9}s {known[t] / 1024:>12.1f} {(known[t] - base) / 1024:>+9.1f}")
    last = max(known)
    print(f"after the first minute ({first} s): {base / 1024:.1f} MB; at {last} s: {known[last] / 1024:.1f} MB; "
          f"growth {(known[last] - base) / 1024:+.1f} MB; peak while sampled {peak / 1024:.1f} MB")


if __name__ == "__main__":
    main()
