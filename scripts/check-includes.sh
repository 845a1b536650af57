#!/usr/bin/env bash
# Fails, naming the files, when a C++ file's #include "..." lines break the floors of
# ARCHITECTURE.md: a folder including a folder above its own floor, an engine folder including the
# toolkit, or two files including each other (any loop of includes between files).
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - <<'EOF'
import os
import re
import subprocess
import sys

# What each folder may include besides itself, as ARCHITECTURE.md's table states it.
ENGINE = {"service", "download", "media"}
BELOW_ENGINE = {"platform", "base", "app"}
MAY_INCLUDE = {
    "platform": set(),
    "base": {"platform"},
    "images": {"platform", "base"},
    "app": {"platform", "base"},
    "uikit": {"platform", "base", "images"},
    # The engine knows nothing of the shell (app/): what it needs is handed to it as values.
    "service": {"platform", "base"},
    "download": {"platform", "base", "service"},
    "media": {"platform", "base", "service", "download"},
    "workflow": BELOW_ENGINE | ENGINE | {"images"},
    "screens": BELOW_ENGINE | ENGINE | {"images", "uikit", "workflow"},
    "cli": BELOW_ENGINE | ENGINE | {"workflow"},
    "tray": {"platform"},
    "tools": {"platform", "images", "uikit"},
}
# The toolkit's own floors, lowest first: a layer includes only its own and the ones before it.
UIKIT_LAYERS = ["res", "draw", "widgets", "views"]
# The composition root and the test, benchmark and fuzz programs may include any folder.
UNCHECKED = {"root", "tests", "bench", "fuzz"}
TOOLKIT_FREE = ENGINE | {"workflow", "cli"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
listed = subprocess.run(
    ["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard", "*.cpp", "*.h"],
    check=True, capture_output=True, text=True).stdout.split("\0")
files = sorted(f for f in listed if f and os.path.isfile(f))
known = set(files)


def resolve(source, name):
    beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
    if beside in known:
        return beside
    return name if name in known else None


def folder(path):
    return path.split("/", 1)[0] if "/" in path else ""


def uikit_layer(path):
    parts = path.split("/")
    return UIKIT_LAYERS.index(parts[1]) if len(parts) > 2 and parts[1] in UIKIT_LAYERS else None


def module(path):
    return os.path.splitext(path)[0]


problems = []
edges = {}
for source in files:
    with open(source, encoding="utf-8", errors="replace") as f:
        text = f.read()
    edges.setdefault(module(source), set())
    for name in INCLUDE.findall(text):
        target = resolve(source, name)
        if target is None:
            continue
        if module(target) != module(source):
            edges[module(source)].add(module(target))
        mine, theirs = folder(source), folder(target)
        if mine == theirs:
            if mine == "uikit":
                a, b = uikit_layer(source), uikit_layer(target)
                if a is not None and b is not None and b > a:
                    problems.append(f"{source}: includes {target}, a toolkit layer above its own")
            continue
        if mine in UNCHECKED:
            continue
        if mine in TOOLKIT_FREE and theirs == "uikit":
            problems.append(f"{source}: includes {target}; an engine folder never includes uikit/")
        elif theirs not in MAY_INCLUDE.get(mine, set()):
            problems.append(f"{source}: includes {target}, above the floor of {mine or 'the top'}/")


# A header and its implementation are one module, so a loop through a .cpp counts (A.cpp includes
# B.h while B.cpp includes A.h). Tarjan's strongly connected components, iterative: any component
# of two or more modules is an include loop.
def loops(graph):
    index, low, on_stack, stack, found, counter = {}, {}, set(), [], [], [0]
    for start in graph:
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.add(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(component)
    return found


for component in loops(edges):
    problems.append("include loop between: " + ", ".join(sorted(component)))

if problems:
    print("check-includes: these includes break the floors of ARCHITECTURE.md:", file=sys.stderr)
    for line in problems:
        print("  " + line, file=sys.stderr)
    sys.exit(1)
EOF
