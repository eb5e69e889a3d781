#!/usr/bin/env python3
"""Fails when two source files define a class or struct of the same name in the same named
namespace. Such a pair links without a word, but the linker keeps one of their inline members
(constructors first) for both, so the other type is built with the wrong layout."""
import re
import sys
from collections import defaultdict
from pathlib import Path

TREES = ["engine", "framework", "apps", "game/server", "tests", "bench"]
OPEN_NS = re.compile(r"^namespace\s*([A-Za-z_][\w:]*)?\s*\{")
CLOSE_NS = re.compile(r"^\}\s*//\s*namespace")
TYPE_DEF = re.compile(r"^(?:template\s*<[^>]*>\s*)?(?:struct|class)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)(?!\s*::)\s*(?:final\s*)?(?::[^;{]*)?\{")


def definitions(path):
    stack = []
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        opened = OPEN_NS.match(line)
        if opened:
            stack.append(opened.group(1) or "")  # "" is an anonymous namespace
            continue
        if CLOSE_NS.match(line) and stack:
            stack.pop()
            continue
        found = TYPE_DEF.match(line)
        if found and "" not in stack:
            yield "::".join(stack), found.group(1), number


def main(root):
    seen = defaultdict(list)
    for tree in TREES:
        for path in sorted((root / tree).rglob("*")):
            if path.suffix in (".h", ".hpp", ".cpp") and path.is_file():
                for namespace, name, number in definitions(path):
                    seen[(namespace, name)].append(f"{path.relative_to(root)}:{number}")
    clashes = {key: places for key, places in seen.items() if len(places) > 1}
    for (namespace, name), places in sorted(clashes.items()):
        print(f"{namespace}::{name} is defined more than once:", file=sys.stderr)
        for place in places:
            print(f"  {place}", file=sys.stderr)
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]))
