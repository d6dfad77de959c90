#!/usr/bin/env python3
"""Plays a windowed session like a person at the keyboard and mouse, through the X server's own
input (the XTest extension), so every key and click reaches the game the way a real one does.

    scripts/x_player.py STEPS_FILE

One step a line: `SECONDS key NAME` (pressed and let go), `SECONDS keydown NAME`, `SECONDS keyup
NAME`, `SECONDS click X Y`, `SECONDS drag X1 Y1 X2 Y2 SECONDS`, in seconds from the start, X key
names (Left, Right, k, l, space, Escape) and screen pixels. Exit code 77 when there is no display
or no XTest library: the caller skips.
"""
import ctypes
import ctypes.util
import sys
import time


def load():
    try:
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    except OSError as e:
        print(f"x_player.py: no X libraries ({e})", file=sys.stderr)
        sys.exit(77)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    d = x11.XOpenDisplay(None)
    if not d:
        print("x_player.py: cannot open the display", file=sys.stderr)
        sys.exit(77)
    return x11, xtst, d


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    steps = []
    with open(sys.argv[1]) as f:
        for n, line in enumerate(f, 1):
            w = line.split("#")[0].split()
            if w:
                steps.append((float(w[0]), w[1], w[2:], n))
    x11, xtst, d = load()

    def code(name):
        k = x11.XKeysymToKeycode(d, x11.XStringToKeysym(name.encode()))
        if not k:
            sys.exit(f"{sys.argv[1]}: no key named {name}")
        return k

    def move(x, y):
        xtst.XTestFakeMotionEvent(d, -1, int(x), int(y), 0)
        x11.XFlush(d)

    def button(down):
        xtst.XTestFakeButtonEvent(d, 1, 1 if down else 0, 0)
        x11.XFlush(d)

    start = time.monotonic()
    for at, verb, args, n in sorted(steps, key=lambda s: s[0]):
        wait = start + at - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        if verb in ("key", "keydown", "keyup"):
            k = code(args[0])
            if verb != "keyup":
                xtst.XTestFakeKeyEvent(d, k, 1, 0)
                x11.XFlush(d)
            if verb == "key":
                time.sleep(0.05)
            if verb != "keydown":
                xtst.XTestFakeKeyEvent(d, k, 0, 0)
            x11.XFlush(d)
        elif verb == "click":
            move(args[0], args[1])
            time.sleep(0.03)
            button(True)
            time.sleep(0.05)
            button(False)
        elif verb == "drag":
            x1, y1, x2, y2, secs = map(float, args)
            move(x1, y1)
            time.sleep(0.03)
            button(True)
            steps_n = max(1, int(secs / 0.02))
            for i in range(1, steps_n + 1):
                move(x1 + (x2 - x1) * i / steps_n, y1 + (y2 - y1) * i / steps_n)
                time.sleep(secs / steps_n)
            button(False)
        else:
            sys.exit(f"{sys.argv[1]}:{n}: unknown step '{verb}'")


if __name__ == "__main__":
    main()
