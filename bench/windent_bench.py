#!/usr/bin/env python3
"""Throughput of windent on generated C files, its peak memory on large
files, long lines and deep nesting, and how it compares with GNU indent and
clang-format on the same 64 MiB file.

usage: windent_bench.py [--sizes 1,2,4,8,16,32,64] [--skip-others]
Builds the release windent first. GNU indent and clang-format are used when
installed (Debian packages indent and clang-format); each is skipped, with a
note, when missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINDENT = os.path.join(ROOT, "build", "release", "bin", "windent.exe")


def build():
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "--target", "windent"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)


def peak_kib(command):
    """Runs `command` and returns its peak resident memory in KiB, as GNU
    time reports it: a child forked from this process would count this
    process's pages too."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, check=True, text=True)
    return int(result.stderr.strip().splitlines()[-1])


def memory_figures(work, largest_source):
    """Peak memory: on the largest file, on one long line, on long starts of blanks, on deep nesting."""
    print(f"\n{'input':<40} {'MiB':>6} {'peak MiB':>9}")
    out = os.path.join(work, "out.c")
    cases = [("the largest generated file", largest_source)]
    for mib, byte in ((4, b"{"), (64, b"{"), (64, b"(")):
        path = os.path.join(work, f"line{mib}{byte[0]}.c")
        with open(path, "wb") as f:
            f.write(byte * (mib << 20) + b"\n")
        cases.append((f"one line of {mib} MiB of {byte.decode()}", path))
    path = os.path.join(work, "blanks.c")
    with open(path, "wb") as f:
        f.write(b"void f(void)\n{\n" + b" " * (64 << 20) + b"x();\n}\n/*\n" + b"\t" * (64 << 20) + b"text */\n")
    cases.append(("starts of 64 MiB of blanks, two lines", path))
    path = os.path.join(work, "deep.c")
    with open(path, "wb") as f:
        for _ in range(1 << 20):
            f.write(b"{\n")
        f.write(b"x;\n")
        for _ in range(1 << 20):
            f.write(b"}\n")
    cases.append(("a million nested braces, a line each", path))
    for name, source in cases:
        size = os.path.getsize(source) / (1 << 20)
        print(f"{name:<40} {size:>6.1f} {peak_kib([WINDENT, source, out]) / 1024:>9.1f}")


def best_of(runs, command, **kwargs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, **kwargs)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", default="1,2,4,8,16,32,64", help="file sizes in MiB")
    parser.add_argument("--skip-others", action="store_true", help="do not run GNU indent and clang-format")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    build()

    with tempfile.TemporaryDirectory() as work:
        print(f"{'MiB':>5} {'seconds':>9} {'MiB/s':>8} {'s per MiB':>10}")
        timings = {}
        for size in sizes:
            source = os.path.join(work, f"gen{size}.c")
            subprocess.run([sys.executable, os.path.join(ROOT, "bench", "generate_c.py"), str(size), source],
                           check=True)
            seconds = best_of(3, [WINDENT, source, os.path.join(work, "out.c")])
            timings[size] = seconds
            print(f"{size:>5} {seconds:>9.3f} {size / seconds:>8.1f} {seconds / size:>10.4f}")
        if len(sizes) > 1:
            first, last = sizes[0], sizes[-1]
            growth = (timings[last] / timings[first]) / (last / first)
            print(f"time grows {timings[last] / timings[first]:.1f}x for {last // first}x the input "
                  f"({growth:.2f} of linear)")

        largest = sizes[-1]
        source = os.path.join(work, f"gen{largest}.c")
        if os.path.exists("/usr/bin/time"):
            memory_figures(work, source)
        else:
            print("\nGNU time is not installed (apt-get install time); peak memory skipped")
        if args.skip_others:
            return
        print(f"\nOn the {largest} MiB file:")
        print(f"  windent       {timings[largest]:8.2f} s")
        others = [
            ("GNU indent", "indent", lambda out: ["indent", "-st", source]),
            ("clang-format", "clang-format", lambda out: ["clang-format", source]),
        ]
        for name, program, command in others:
            if shutil.which(program) is None:
                print(f"  {name:<13} not installed (apt-get install {program}); skipped")
                continue
            with open(os.path.join(work, "other.out"), "wb") as out:
                seconds = best_of(1, command(out), stdout=out, stderr=subprocess.DEVNULL)
            print(f"  {name:<13} {seconds:8.2f} s   windent is {seconds / timings[largest]:.1f}x faster")


if __name__ == "__main__":
    main()
