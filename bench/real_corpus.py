#!/usr/bin/env python3
"""Builds a corpus of real, consistently indented C and C++ from Debian source
packages, one folder per indentation style.

usage: real_corpus.py [--out DIR] [--cache DIR] [--reselect]

Each style names one source package and the parts of it that follow the
project's own style. The files used are recorded, with the package's version,
in bench/real_corpus_manifest.txt; when that file lists a style, exactly those
files are taken again, so that figures from different days compare the same
text. --reselect picks the files afresh from the rules below and rewrites the
manifest.

Needs a deb-src line for the configured Debian archive (apt-get source). The
downloaded sources stay in the cache folder (default
$XDG_CACHE_HOME/qvindent-real-corpus); the corpus goes to --out (default
$QV_REAL_CORPUS or /work/corpus), with a MANIFEST.txt beside the folders
and, in a style's folder, the project's own .clang-format when it has one.
Third-party code is never copied into this repository.
"""
import argparse
import fnmatch
import glob
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RECORDED_MANIFEST = os.path.join(ROOT, "bench", "real_corpus_manifest.txt")

# style -> (package, description, include globs, exclude globs, tabs, max files)
STYLES = {
    "c-tabs-kr": ("git", "Linux-kernel-like: tabs, K&R braces, continuation aligned with tabs and spaces",
                  ["builtin/*.c", "*.c", "*.h"], ["compat/*", "t/*", "xdiff/*", "*.pc/*"], True, 40),
    "c-tabs-openbsd": ("tmux", "OpenBSD style(9): tabs, return type on its own line, 4-space continuation",
                       ["*.c", "*.h"], ["compat/*", "*.pc/*"], True, 35),
    "c-gnu": ("grep", "GNU: 2 spaces, braces half a level in, space before parentheses",
              ["src/*.c", "src/*.h", "lib/*.c"],
              ["*.pc/*", "lib/fts*", "lib/fnmatch*", "lib/reg*", "lib/*.in.h", "lib/getopt*", "lib/obstack*",
               "lib/malloc/*", "lib/glthread/*", "lib/unicase/*", "lib/uniwidth/*", "lib/unistr/*", "lib/iconv*",
               "lib/fcntl.c", "lib/fopen.c", "lib/stat*", "lib/str*", "lib/mem*"], False, 40),
    "c-2space": ("libuv1", "libuv: 2 spaces, K&R braces, 4-space continuation",
                 ["src/*.c", "src/unix/*.c", "src/*.h", "src/unix/*.h"], ["*.pc/*"], False, 45),
    "c-4space": ("nginx", "nginx: 4 spaces, return type on its own line, aligned declarations",
                 ["src/core/*.c", "src/event/*.c", "src/http/*.c", "src/core/*.h"], ["*.pc/*", "debian/*"],
                 False, 45),
    "cpp-google": ("leveldb", "Google C++: 2 spaces, namespaces not indented, access specifiers at 1",
                   ["db/*.cc", "db/*.h", "table/*.cc", "util/*.cc", "util/*.h"], ["*.pc/*"], False, 50),
    "cpp-2space-fmt": ("fmtlib", "fmt: 2 spaces, clang-formatted, templates, access specifiers at 1",
                       ["src/*.cc", "include/fmt/*.h", "test/*.cc", "test/*.h"], ["*.pc/*"], False, 30),
    "cpp-4space": ("spdlog", "spdlog: 4 spaces, clang-formatted, namespaces not indented",
                   ["include/spdlog/*.h", "include/spdlog/*/*.h", "src/*.cpp", "tests/*.cpp"],
                   ["*.pc/*", "include/spdlog/fmt/bundled/*"], False, 60),
}

MIN_BYTES, MAX_BYTES = 1500, 150_000


def cache_dir(args):
    if args.cache:
        return args.cache
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "qvindent-real-corpus")


def read_manifest(path):
    """style -> (package, version, [files])"""
    styles = {}
    if not os.path.exists(path):
        return styles
    current = None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("style "):
            _, style, package, version = line.split()
            current = styles[style] = (package, version, [])
        elif line.startswith("  ") and current:
            current[2].append(line.strip())
    return styles


def write_manifest(path, chosen):
    with open(path, "w", encoding="utf-8") as out:
        out.write("# Real C and C++ used by bench/real_corpus.py: per style, the Debian source package,\n"
                  "# its version, and the files taken (paths inside the unpacked source).\n")
        for style in STYLES:
            if style not in chosen:
                continue
            package, version, files = chosen[style]
            out.write(f"style {style} {package} {version}\n")
            for name in files:
                out.write(f"  {name}\n")


def fetch(package, version, cache):
    """Unpacks the source package once into the cache; returns (source tree, version)."""
    folder = os.path.join(cache, "src", package)
    trees = [d for d in glob.glob(os.path.join(folder, f"{package}-*")) if os.path.isdir(d)]
    stamp = os.path.join(folder, "version")
    if trees and os.path.exists(stamp):
        found = open(stamp).read().strip()
        if version in (None, found):
            return trees[0], found
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    wanted = f"{package}={version}" if version else package
    result = subprocess.run(["apt-get", "source", "--only-source", wanted], cwd=folder,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0 and version:
        print(f"note: {wanted} is no longer in the archive; taking the current {package}", file=sys.stderr)
        result = subprocess.run(["apt-get", "source", "--only-source", package], cwd=folder,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.exit(f"apt-get source {package} failed (is there a deb-src line?):\n{result.stdout}")
    dsc = glob.glob(os.path.join(folder, "*.dsc"))[0]
    found = None
    for line in open(dsc, encoding="utf-8", errors="replace"):
        if line.startswith("Version:"):
            found = line.split()[1]
    open(stamp, "w").write(found + "\n")
    trees = [d for d in glob.glob(os.path.join(folder, f"{package}-*")) if os.path.isdir(d)]
    return trees[0], found


def consistent(text, tabs):
    """The file's indentation follows the style's unit throughout (comment inner lines aside)."""
    indented = tab_lines = space_lines = 0
    for line in text.splitlines():
        if not line.strip():
            continue
        lead = re.match(r"[ \t]*", line).group()
        if not lead:
            continue
        indented += 1
        if line.lstrip().startswith("*"):
            continue
        if "\t" in lead:
            tab_lines += 1
        elif len(lead) >= 2:
            space_lines += 1
    if indented < 20:
        return False
    if tabs:
        return space_lines <= 0.03 * indented
    return tab_lines == 0


def select(tree, includes, excludes, tabs, limit):
    found = set()
    for pattern in includes:
        for path in glob.glob(os.path.join(tree, pattern)):
            rel = os.path.relpath(path, tree)
            if any(fnmatch.fnmatch(rel, ex) for ex in excludes) or not os.path.isfile(path):
                continue
            size = os.path.getsize(path)
            if not MIN_BYTES <= size <= MAX_BYTES:
                continue
            with open(path, "rb") as f:
                data = f.read()
            try:
                text = data.decode("utf-8")
            except UnicodeDecodeError:
                continue
            if consistent(text, tabs):
                found.add(rel)
    # Spread the pick over the tree rather than taking one folder's first names.
    ordered = sorted(found)
    if len(ordered) > limit:
        step = len(ordered) / limit
        ordered = [ordered[int(i * step)] for i in range(limit)]
    return ordered


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.environ.get("QV_REAL_CORPUS", "/work/corpus"))
    parser.add_argument("--cache", default=os.environ.get("QV_REAL_CORPUS_CACHE"),
                        help="download folder (default $QV_REAL_CORPUS_CACHE or $XDG_CACHE_HOME/qvindent-real-corpus)")
    parser.add_argument("--reselect", action="store_true", help="pick the files afresh and rewrite the manifest")
    args = parser.parse_args()
    cache = cache_dir(args)
    recorded = {} if args.reselect else read_manifest(RECORDED_MANIFEST)

    chosen = {}
    for style, (package, _, includes, excludes, tabs, limit) in STYLES.items():
        if style in recorded:
            _, version, files = recorded[style]
            tree, found = fetch(package, version, cache)
            missing = [f for f in files if not os.path.isfile(os.path.join(tree, f))]
            if missing:
                sys.exit(f"{package} {found} lacks recorded files: {missing[:5]}; run with --reselect")
        else:
            tree, found = fetch(package, None, cache)
            files = select(tree, includes, excludes, tabs, limit)
        chosen[style] = (package, found, files)

    if os.path.isdir(args.out):
        shutil.rmtree(args.out)
    total = 0
    for style, (package, version, files) in chosen.items():
        tree = glob.glob(os.path.join(cache, "src", package, f"{package}-*/"))[0]
        target = os.path.join(args.out, style)
        os.makedirs(target)
        for rel in files:
            shutil.copyfile(os.path.join(tree, rel), os.path.join(target, rel.replace("/", "__")))
            total += os.path.getsize(os.path.join(tree, rel))
        # The project's own clang-format settings, for the benchmark's comparison.
        if os.path.isfile(os.path.join(tree, ".clang-format")):
            shutil.copyfile(os.path.join(tree, ".clang-format"), os.path.join(target, ".clang-format"))
        print(f"{style:16} {package:8} {version:24} {len(files):3} files")
    write_manifest(os.path.join(args.out, "MANIFEST.txt"), chosen)
    if args.reselect or set(recorded) != set(chosen):
        write_manifest(RECORDED_MANIFEST, chosen)
    print(f"{total / 1e6:.1f} MB in {args.out}")


if __name__ == "__main__":
    main()
