#!/usr/bin/env python3
"""Checks that the folders under src/ include each other one way only (README.md, "Layers").

    scripts/check_layers.py [--root DIR]   check every #include "..." under DIR/src (default: this
                                           checkout); exit 1 naming file:line and the rule broken
    scripts/check_layers.py --self-test    plant bad includes in a copy of src/ and expect each to
                                           be caught (and the allowed ones to pass)
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The game's folders, lowest first. A folder may include its own files and those of every folder
# on a lower layer; from a folder on its own layer only the headers in PUBLISHED.
LAYERS = [
    ["platform"],  # the engine: no game code
    ["state"],  # global state, stage flow, saves
    ["player"],  # the ship
    ["stage"],  # road, tunnel, scenery, obstacles: the bosses raise the tunnel on the road
    ["bosses"],  # pieces every boss may use (bosses/*.hpp)
    ["bosses/boss1", "bosses/boss2", "bosses/boss3", "tutorial"],
    ["hud", "menus"],
]

# Folders outside the layers, and what they may include besides their own files.
OUTSIDE = {
    "platform/sdl": ["platform"],  # window, GL and sound back ends: only the executable uses them
    "autopilot": ["platform", "state"],  # the player made of code: sees the world, feeds the input
    "app": None,  # the executable: anything
}

# Headers a folder offers to the folders on its own layer.
PUBLISHED = {
    # the boss sound player lives beside boss 1's classes; every boss and the tutorial play it
    "bosses/boss1/Boss1_Audio.hpp",
}

SOURCE_EXT = (".cpp", ".hpp", ".h", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(folder):
    for i, names in enumerate(LAYERS):
        if folder in names:
            return i
    return None


def known(folder):
    return layer_of(folder) is not None or folder in OUTSIDE


def allowed(src_folder, header):
    """None when src_folder may include header (a path from src/), else the rule it breaks."""
    dst = os.path.dirname(header)
    if not dst or not known(dst):
        return "includes name a file by its path from src/, in a folder of the layer table"
    if dst == src_folder:
        return None
    if src_folder in OUTSIDE:
        ok = OUTSIDE[src_folder]
        if ok is None or dst in ok:
            return None
        return f"{src_folder} may include only {', '.join(ok)}"
    mine, theirs = layer_of(src_folder), layer_of(dst)
    if theirs is None:
        return f"only {', '.join(k for k, v in OUTSIDE.items() if v is None)} may include {dst}"
    if theirs < mine:
        return None
    if theirs == mine:
        if header in PUBLISHED:
            return None
        return f"{src_folder} and {dst} are on one layer: only their published headers cross"
    return f"{src_folder} may not include {dst}, which is above it"


def check(root):
    src = os.path.join(root, "src")
    faults = []
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        folder = os.path.relpath(dirpath, src).replace(os.sep, "/")
        for name in sorted(filenames):
            if not name.endswith(SOURCE_EXT):
                continue
            path = os.path.join(dirpath, name)
            shown = os.path.relpath(path, root).replace(os.sep, "/")
            if not known(folder):
                faults.append(f"{shown}:1: folder {folder} is not in the layer table (scripts/check_layers.py)")
                continue
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    rule = allowed(folder, m.group(1))
                    if rule:
                        faults.append(f'{shown}:{number}: #include "{m.group(1)}": {rule}')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


# ---- self-test: each case plants one line in a fresh copy of src/ ----

# (file under src/, the line planted as its line 2 (line 1 of a new file), expected to pass)
PLANTS = [
    ("player/Player_Stats.cpp", '#include "hud/Ingame_UI.hpp"', False),  # the ship reaching up into the HUD
    ("player/Player_Stats.cpp", '#include "bosses/boss1/Boss1_Throw_Behav.hpp"', False),
    ("state/_GameManager.cpp", '#include "player/Player_Controller.hpp"', False),
    ("platform/world.cpp", '#include "state/StaticVal.hpp"', False),  # the engine knows no game
    ("platform/world.cpp", '#include "platform/sdl/renderer.hpp"', False),
    ("stage/RoadScript.cpp", '#  include "bosses/boss1/Boss_1_Alpha_Behav.hpp"', False),
    ("stage/RoadScript.cpp", '#include "RoadParentScript.hpp"', False),  # not a path from src/
    ("bosses/boss2/Boss_2_Gun.cpp", '#include "bosses/boss1/Boss_1_Alpha_Behav.hpp"', False),
    ("bosses/StandInBoss.cpp", '#include "bosses/boss1/Boss1_Shoot_Behav.hpp"', False),
    ("tutorial/TutorialManager.cpp", '#include "menus/TeleType.hpp"', False),
    ("hud/Ingame_UI.cpp", '#include "menus/MainMenu.hpp"', False),
    ("game/Leftover.cpp", '#include "platform/log.hpp"', False),  # a folder nobody placed
    ("bosses/boss2/Boss_2_Gun.cpp", '#include "bosses/boss1/Boss1_Audio.hpp"', True),
    ("tutorial/TutorialManager.cpp", '#include "bosses/boss1/Boss1_Audio.hpp"', True),
    ("bosses/boss3/Boss_3_Drone.cpp", '#include "bosses/StandInBoss.hpp"', True),
    ("menus/TeleType.cpp", '#include "bosses/boss1/Boss1_Audio.hpp"', True),
    ("bosses/boss1/Boss_1_Alpha_Behav.cpp", '#include "stage/RoadParentScript.hpp"', True),
    ("app/main.cpp", '#include "hud/Ingame_UI.hpp"', True),
    ("player/Player_Stats.cpp", '// #include "hud/Ingame_UI.hpp"', True),
]


def run(root):
    p = subprocess.run([sys.executable, os.path.abspath(__file__), "--root", root], capture_output=True, text=True)
    return p.returncode, p.stdout


def self_test(repo):
    failures = []
    with tempfile.TemporaryDirectory(prefix="check_layers.") as tmp:
        clean = os.path.join(tmp, "clean")
        shutil.copytree(os.path.join(repo, "src"), os.path.join(clean, "src"))
        code, out = run(clean)
        if code != 0:
            failures.append(f"the unplanted copy of src/ fails:\n{out}")
        for i, (rel, line, passes) in enumerate(PLANTS):
            root = os.path.join(tmp, str(i))
            shutil.copytree(os.path.join(clean, "src"), os.path.join(root, "src"))
            path = os.path.join(root, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if os.path.exists(path):
                with open(path, encoding="utf-8") as f:
                    lines = f.read().split("\n")
                lines.insert(1, line)
                at = 2
            else:
                lines = [line, ""]
                at = 1
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
            code, out = run(root)
            where = f"src/{rel}:{at}:"
            if passes and code != 0:
                failures.append(f"{rel} <- {line}: expected to pass, got:\n{out}")
            if not passes and (code != 1 or not any(o.startswith(where) for o in out.splitlines())):
                failures.append(f"{rel} <- {line}: expected exit 1 naming {where}, got {code}:\n{out}")
    for f in failures:
        print("check_layers self-test:", f)
    if not failures:
        print(f"check_layers self-test: {len(PLANTS)} planted includes judged as expected")
    return 1 if failures else 0


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=repo, help="the checkout whose src/ is checked")
    ap.add_argument("--self-test", action="store_true")
    args = ap.parse_args()
    return self_test(repo) if args.self_test else check(args.root)


if __name__ == "__main__":
    sys.exit(main())
