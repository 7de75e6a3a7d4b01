#!/usr/bin/env python3
"""windent over every C and C++ file of whole source trees, as an editor's
user would run it (no options): per tree, the share of non-blank lines it
changes, the files it refuses as not C or C++, and the files whose output it
changes again when given it (a second run of the command should change
nothing). A file where anything but the blanks at the start of lines
changed is named: that must never happen.

Trees are folders given on the command line, or Debian source packages
named with --packages, fetched with `apt-get source` (a deb-src line for the
archive is needed) into --cache. Unlike bench/real_bench.py these trees are
not chosen for consistent indentation: a project that mixes conventions, or
generated code, shows up as lines changed. Files of 2 MB or more are left
out.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINDENT = os.path.join(ROOT, "build", "release", "bin", "windent.exe")
EXTENSIONS = (".c", ".h", ".cc", ".cpp", ".hpp", ".cxx", ".hh")
# windent's exit status for a text it does not take for C or C++.
NOT_C = 3


def sources(tree):
    found = []
    for folder, subfolders, names in os.walk(tree):
        subfolders[:] = sorted(d for d in subfolders if d not in (".pc", ".git", "debian"))
        for name in sorted(names):
            path = os.path.join(folder, name)
            if name.endswith(EXTENSIONS) and os.path.isfile(path) and not os.path.islink(path) \
                    and os.path.getsize(path) < 2_000_000:
                found.append(path)
    return found


def lines_of(data):
    """Lines as windent reads them: a lone "\r" ends one too."""
    return re.split(rb"\r\n|\r|\n", data)


def stripped(data):
    return [line.lstrip(b" \t") for line in lines_of(data)]


def measure(windent, path):
    """(status, lines, changed) for one file; status is "ok", "refused",
    "unstable", "content" or "failed"."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return "unreadable", 0, 0
    once = subprocess.run([windent, "-", "-"], input=data, capture_output=True)
    if once.returncode == NOT_C:
        return "refused", 0, 0
    if once.returncode != 0:
        return "failed", 0, 0
    if stripped(once.stdout) != stripped(data):
        return "content", 0, 0
    before = lines_of(data)
    after = lines_of(once.stdout)
    lines = [k for k, line in enumerate(before) if line.strip()]
    changed = sum(1 for k in lines if before[k] != after[k])
    again = subprocess.run([windent, "-", "-"], input=once.stdout, capture_output=True)
    return ("ok" if again.stdout == once.stdout else "unstable"), len(lines), changed


def fetch(packages, cache):
    os.makedirs(cache, exist_ok=True)
    trees = []
    for package in packages:
        before = set(os.listdir(cache))
        result = subprocess.run(["apt-get", "source", "-q", package], cwd=cache,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            print(f"wide_sweep: apt-get source {package} failed: {result.stderr.strip()[-200:]}", file=sys.stderr)
            continue
        new = sorted(d for d in set(os.listdir(cache)) - before if os.path.isdir(os.path.join(cache, d)))
        trees += [os.path.join(cache, d) for d in new]
    return trees


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("trees", nargs="*", help="folders to sweep")
    parser.add_argument("--packages", help="comma-separated Debian source packages to fetch and sweep")
    parser.add_argument("--cache", default=os.path.join(os.path.expanduser("~"), ".cache", "windent-sweep"),
                        help="where --packages are unpacked")
    parser.add_argument("--windent", default=WINDENT)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--list", action="store_true", help="also name every file refused or unstable")
    args = parser.parse_args()
    trees = list(args.trees)
    if args.packages:
        trees += fetch([p for p in args.packages.split(",") if p], args.cache)
    if not trees:
        parser.error("no folder to sweep: give some, or --packages")
    missing = [t for t in trees if not os.path.isdir(t)]
    if missing:
        parser.error("not a folder: " + ", ".join(missing))
    if not os.access(args.windent, os.X_OK):
        parser.error(f"{args.windent} is missing: build it with cmake --preset release && "
                     "cmake --build --preset release")
    print("| tree | files | lines | % changed | refused | unstable |")
    print("|---|---:|---:|---:|---:|---:|")
    totals = [0, 0, 0, 0, 0]
    bad = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for tree in trees:
            paths = sources(tree)
            results = list(pool.map(lambda p: measure(args.windent, p), paths))
            files = len(paths)
            lines = sum(r[1] for r in results)
            changed = sum(r[2] for r in results)
            refused = [p for p, r in zip(paths, results) if r[0] == "refused"]
            unstable = [p for p, r in zip(paths, results) if r[0] == "unstable"]
            for p, r in zip(paths, results):
                if r[0] in ("content", "failed", "unreadable"):
                    bad += 1
                    why = {"content": "a byte other than leading blanks changed", "failed": "windent failed",
                           "unreadable": "cannot be read"}[r[0]]
                    print(f"wide_sweep: {p}: {why}", file=sys.stderr)
            share = f"{100.0 * changed / lines:.1f}" if lines else "-"
            print(f"| {os.path.basename(os.path.normpath(tree))} | {files} | {lines} | {share} | "
                  f"{len(refused)} | {len(unstable)} |")
            if args.list:
                for p in refused:
                    print(f"  refused: {p}")
                for p in unstable:
                    print(f"  unstable: {p}")
            for k, v in enumerate((files, lines, changed, len(refused), len(unstable))):
                totals[k] += v
    share = f"{100.0 * totals[2] / totals[1]:.2f}" if totals[1] else "-"
    print(f"| all | {totals[0]} | {totals[1]} | {share} | {totals[3]} | {totals[4]} |")
    return 1 if bad else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        print("wide_sweep: interrupted", file=sys.stderr)
        sys.exit(130)
