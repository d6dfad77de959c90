#!/usr/bin/env python3
"""The balance of every boss phase as the autopilot plays it.

    scripts/balance.py [--bin build/ringfire] [--seeds 20] [--jobs 6] [--out docs/balance.md]
                       [--plot docs/balance.png]

Each boss is played from its first phase, headless, by a strong and a weak autopilot over the
seeds 1..N; a run plays on through the phases until the boss is beaten or the ship is lost, with
the stat-ups it picks on the way (so the charges of phases 2 and 3 are the ones a player would
carry). For each phase and skill it prints how many runs reached the phase, the win rate, the time
to win (the phase score, whole seconds), the health lost, the special shots caught and the charges
used, writes the table to --out and draws it with gnuplot to --plot. A phase that a strong player
cannot win, or wins in under 30 s, is flagged.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKILLS = ["strong", "weak"]


def bosses(game_data):
    with open(os.path.join(game_data, "build.json")) as f:
        names = json.load(f)["scenes"]
    out = {}
    for n in names:
        if n.startswith("Boss_") and "_Phase_" in n:
            b, p = n[len("Boss_"):].split("_Phase_")
            out.setdefault(int(b), []).append((int(p), n))
    return {b: [n for _, n in sorted(v)] for b, v in sorted(out.items())}


def play(binary, first_scene, skill, seed):
    """The trace of one run, as a list of events."""
    tmp = tempfile.mkdtemp(prefix="ringfire-balance-")
    try:
        trace = os.path.join(tmp, "t.jsonl")
        subprocess.run([binary, "--headless", "--scene", first_scene, "--seed", str(seed), "--autopilot",
                        "--autopilot-skill", skill, "--seconds", "2400", "--data-dir", os.path.join(tmp, "user"),
                        "--log-level", "error", "--trace", trace], check=True, stdout=subprocess.DEVNULL)
        with open(trace) as f:
            return [json.loads(line) for line in f if line.strip()]
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def phases_of(events):
    """Per phase scene played: won, score, health lost, shots caught, charges used."""
    out = {}
    cur = None
    health = None
    for e in events:
        ev = e["event"]
        if ev == "scene_activated":
            cur = e["name"] if e["name"].startswith("Boss_") else None
            if cur and cur not in out:
                out[cur] = {"won": False, "score": None, "lost": 0.0, "caught": 0, "charges": 0}
            continue
        if cur is None:
            continue
        r = out[cur]
        if ev == "player_health":
            v = e["value"]
            if health is not None and v < health and not r["won"]:
                r["lost"] += health - max(v, 0.0)
            health = v
        elif ev == "score_submitted":
            r["won"], r["score"] = True, e["score"]
        elif ev == "parry":
            r["caught"] += 1
        elif ev in ("heal_used", "attack_boost_used"):
            r["charges"] += 1
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "ringfire"))
    ap.add_argument("--game-data", default=os.path.join(ROOT, "data"))
    ap.add_argument("--seeds", type=int, default=20)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "balance.md"))
    ap.add_argument("--plot", default=os.path.join(ROOT, "docs", "balance.png"))
    a = ap.parse_args()

    table = bosses(a.game_data)
    runs = [(b, skill, seed) for b in table for skill in SKILLS for seed in range(1, a.seeds + 1)]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        futs = {pool.submit(play, a.bin, table[b][0], skill, seed): (b, skill, seed) for b, skill, seed in runs}
        for f in concurrent.futures.as_completed(futs):
            results[futs[f]] = phases_of(f.result())

    rows = []
    for b, scenes in table.items():
        for scene in scenes:
            for skill in SKILLS:
                got = [results[(b, skill, s)][scene] for s in range(1, a.seeds + 1) if scene in results[(b, skill, s)]]
                wins = [g for g in got if g["won"]]
                scores = sorted(g["score"] for g in wins)
                mean = lambda k: statistics.mean(g[k] for g in got) if got else 0.0  # noqa: E731
                flag = ""
                if skill == "strong" and (not wins or scores[0] < 30):
                    flag = "cannot be won" if not wins else "won in under 30 s"
                rows.append({
                    "scene": scene, "skill": skill, "reached": len(got), "seeds": a.seeds,
                    "winrate": len(wins) / len(got) if got else 0.0,
                    "median": statistics.median(scores) if scores else None,
                    "min": scores[0] if scores else None, "max": scores[-1] if scores else None,
                    "lost": mean("lost"), "caught": mean("caught"), "charges": mean("charges"), "flag": flag,
                })

    head = ("| phase | skill | reached | win rate | time to win s (median, min-max) | health lost | caught | "
            "charges | fault |\n|---|---|---|---|---|---|---|---|---|\n")
    lines = []
    for r in rows:
        t = "-" if r["median"] is None else f"{r['median']:.0f} ({r['min']}-{r['max']})"
        lines.append(f"| {r['scene']} | {r['skill']} | {r['reached']}/{r['seeds']} | {100 * r['winrate']:.0f}% | {t} | "
                     f"{r['lost']:.1f} | {r['caught']:.1f} | {r['charges']:.1f} | {r['flag']} |")
    text = head + "\n".join(lines) + "\n"
    print(text)
    os.makedirs(os.path.dirname(a.out), exist_ok=True)
    with open(a.out, "w") as f:
        f.write("# Balance\n\nWritten by `scripts/balance.py` (the autopilot, %d seeds a skill; strong: reaction "
                "0.05 s, timing error 0.02 s; weak: 0.30 s, 0.08 s). Each boss is played from its first phase on; "
                "`reached` counts the runs that got to the phase, and the other columns are over those runs "
                "(health lost and catches until the phase is won or lost; charges are heal and attack charges "
                "spent). A phase a strong player cannot win, or wins in under 30 s, is a fault.\n\n" % a.seeds)
        f.write(text)
        f.write("\n![win rate and time to win of every phase](balance.png)\n")
    plot(rows, a.plot)
    return 0


def plot(rows, png):
    gp = shutil.which("gnuplot")
    if not gp:
        print("balance.py: no gnuplot (scripts/setup.sh installs it); no plot drawn", file=sys.stderr)
        return
    scenes = list(dict.fromkeys(r["scene"] for r in rows))
    with tempfile.TemporaryDirectory() as tmp:
        dat = os.path.join(tmp, "b.dat")
        with open(dat, "w") as f:
            for i, s in enumerate(scenes):
                by = {r["skill"]: r for r in rows if r["scene"] == s}
                label = s.replace("Boss_", "B").replace("_Phase_", "P")
                vals = []
                for k in SKILLS:
                    r = by[k]
                    vals += [100 * r["winrate"], r["median"] if r["median"] is not None else 0]
                f.write(f"{i} {label} " + " ".join(f"{v:g}" for v in vals) + "\n")
        script = f"""
set terminal pngcairo size 1100,700 font 'DejaVu Sans,11' noenhanced
set output '{png}'
set multiplot layout 2,1 title 'Ringfire balance: the autopilot over every phase'
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set grid ytics
set key outside right top
set ylabel 'win rate %'
set yrange [0:105]
plot '{dat}' using 3:xtic(2) title 'strong' lc rgb '#2a7fd4', '' using 5 title 'weak' lc rgb '#e07a2e'
set ylabel 'time to win, median s'
set yrange [0:*]
set arrow 1 from graph 0, first 30 to graph 1, first 30 nohead dt 2 lc rgb '#c00000'
plot '{dat}' using 4:xtic(2) title 'strong' lc rgb '#2a7fd4', '' using 6 title 'weak' lc rgb '#e07a2e'
unset multiplot
"""
        subprocess.run([gp], input=script, text=True, check=True)


if __name__ == "__main__":
    sys.exit(main())
