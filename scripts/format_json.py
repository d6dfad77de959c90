#!/usr/bin/env python3
"""Lays out the game's JSON data the house way: two spaces deep, short arrays and small objects on
one line, comments (// and /* */) kept where they stand.

    scripts/format_json.py [--check] [FILE|DIR]...    (default: data/ and tests/data/)

--check changes nothing and exits 1 naming every file that is not laid out this way.
"""
import os
import re
import sys

WIDTH = 100  # a line may grow to this many characters before a container is broken up
INLINE = 72  # the longest one-line form of a container that stays on one line

TOKEN = re.compile(r'''
    (?P<ws>[ \t\r\n]+)
  | (?P<line>//[^\n]*)
  | (?P<block>/\*.*?\*/)
  | (?P<str>"(?:[^"\\]|\\.)*")
  | (?P<num>-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][-+]?[0-9]+)?)
  | (?P<lit>true|false|null)
  | (?P<punct>[{}\[\]:,])
''', re.S | re.X)


class FormatError(Exception):
    pass


def tokens(text):
    pos, out, newlines = 0, [], 0
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            line = text.count("\n", 0, pos) + 1
            raise FormatError(f"line {line}: unexpected character {text[pos]!r}")
        kind = m.lastgroup
        if kind == "ws":
            newlines += m.group().count("\n")
        else:
            # a comment remembers whether it started its own line
            out.append((kind, m.group(), newlines > 0))
            newlines = 0
        pos = m.end()
    return out


class Node:
    def __init__(self, kind, value=None):
        self.kind = kind  # "obj", "arr" or "scalar"
        self.value = value
        self.items = []  # obj: (comments, key, node, trailing); arr: (comments, node, trailing)
        self.tail = []  # comments before the closing bracket


def parse(toks):
    pos = 0

    def comments():
        nonlocal pos
        got = []
        while pos < len(toks) and toks[pos][0] in ("line", "block"):
            got.append(toks[pos][1])
            pos += 1
        return got

    def trailing():
        # a comment on the same line after a value (and its comma)
        nonlocal pos
        if pos < len(toks) and toks[pos][0] in ("line", "block") and not toks[pos][2]:
            pos += 1
            return toks[pos - 1][1]
        return None

    def expect(p):
        nonlocal pos
        if pos >= len(toks) or toks[pos][1] != p:
            got = toks[pos][1] if pos < len(toks) else "end of file"
            raise FormatError(f"expected {p!r}, found {got!r}")
        pos += 1

    def value():
        nonlocal pos
        if pos >= len(toks):
            raise FormatError("unexpected end of file")
        kind, text, _ = toks[pos]
        if text == "{":
            pos += 1
            node = Node("obj")
            while True:
                before = comments()
                if toks[pos][1] == "}":
                    node.tail = before
                    pos += 1
                    return node
                if toks[pos][0] != "str":
                    raise FormatError(f"expected a key, found {toks[pos][1]!r}")
                key = toks[pos][1]
                pos += 1
                expect(":")
                comments()
                child = value()
                after = trailing()
                if toks[pos][1] == ",":
                    pos += 1
                    after = after or trailing()
                node.items.append((before, key, child, after))
        if text == "[":
            pos += 1
            node = Node("arr")
            while True:
                before = comments()
                if toks[pos][1] == "]":
                    node.tail = before
                    pos += 1
                    return node
                child = value()
                after = trailing()
                if toks[pos][1] == ",":
                    pos += 1
                    after = after or trailing()
                node.items.append((before, child, after))
        if kind in ("str", "num", "lit"):
            pos += 1
            return Node("scalar", text)
        raise FormatError(f"unexpected {text!r}")

    head = comments()
    root = value()
    foot = comments()
    if pos != len(toks):
        raise FormatError(f"unexpected {toks[pos][1]!r} after the end")
    return head, root, foot


def has_comments(node):
    if node.kind == "scalar":
        return False
    if node.tail:
        return True
    for item in node.items:
        if item[0] or item[-1] or has_comments(item[-2]):
            return True
    return False


def depth(node):
    if node.kind == "scalar":
        return 0
    return 1 + max((depth(item[-2]) for item in node.items), default=0)


def one_line(node):
    if node.kind == "scalar":
        return node.value
    if node.kind == "arr":
        return "[" + ", ".join(one_line(c) for _, c, _ in node.items) + "]"
    if not node.items:
        return "{}"
    return "{" + ", ".join(f"{k}: {one_line(c)}" for _, k, c, _ in node.items) + "}"


def render(node, indent, lead):
    """The node's text; lead is how many characters stand before it on its first line."""
    if node.kind == "scalar":
        return node.value
    if not node.items and not node.tail:
        return "[]" if node.kind == "arr" else "{}"
    if not has_comments(node) and depth(node) <= 2:
        flat = one_line(node)
        if len(flat) <= INLINE and lead + len(flat) <= WIDTH:
            return flat
    pad = "  " * (indent + 1)
    lines = []
    items = node.items
    for i, item in enumerate(items):
        before, after = item[0], item[-1]
        for c in before:
            lines.append(pad + c)
        comma = "," if i + 1 < len(items) else ""
        if node.kind == "obj":
            prefix = f"{pad}{item[1]}: "
        else:
            prefix = pad
        text = prefix + render(item[-2], indent + 1, len(prefix)) + comma
        if after:
            text += " " + after
        lines.append(text)
    for c in node.tail:
        lines.append(pad + c)
    open_, close = ("{", "}") if node.kind == "obj" else ("[", "]")
    return open_ + "\n" + "\n".join(lines) + "\n" + "  " * indent + close


def format_text(text):
    head, root, foot = parse(tokens(text))
    out = [c for c in head]
    out.append(render(root, 0, 0))
    out.extend(foot)
    return "\n".join(out) + "\n"


def files(paths):
    for p in paths:
        if os.path.isdir(p):
            for base, dirs, names in os.walk(p):
                dirs.sort()
                for n in sorted(names):
                    if n.endswith(".json"):
                        yield os.path.join(base, n)
        else:
            yield p


def main(argv):
    check = "--check" in argv
    paths = [a for a in argv if a != "--check"]
    if not paths:
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        paths = [os.path.join(root, "data"), os.path.join(root, "tests", "data")]
    bad = 0
    for path in files(paths):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        try:
            laid = format_text(text)
        except FormatError as e:
            # broken files on purpose (tests of the loaders) are left as they are
            if os.sep + "broken" + os.sep in path or "/broken/" in path:
                continue
            print(f"{path}: {e}", file=sys.stderr)
            bad += 1
            continue
        if laid == text:
            continue
        if check:
            print(f"{path}: not laid out (run scripts/format_json.py {path})", file=sys.stderr)
            bad += 1
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(laid)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
