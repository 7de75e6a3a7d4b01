#!/usr/bin/env python3
"""The whole QVIndent command against the formatter alone.

usage: qv32_bench.py [--sizes 1,8,64] [--runs 3]
For each size, a generated C file is re-indented by `qv32` (the host, the
module and the formatter, through the command-line layer) and by `windent`
alone. Prints the times and their ratio, qv32's own peak memory as a
multiple of the file's size, and how the time grows with the size. Builds
the release configuration first. Linux only (reads /proc).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(ROOT, "build", "release", "bin")


def build():
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "--target", "qv32", "QVINDENT", "windent"],
                   cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def peak_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run(command, cwd):
    """Runs command; returns (seconds, the process's own peak resident KiB, stderr)."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    peak = 0
    while process.poll() is None:
        peak = max(peak, peak_kib(process.pid))
        time.sleep(0.002)
    elapsed = time.perf_counter() - start
    err = process.stderr.read().decode()
    if process.returncode != 0:
        sys.exit(f"{command[0]} failed with status {process.returncode}: {err}")
    return elapsed, peak, err


def command_seconds(err):
    # qv32 --timing: "qv32: QVIndent took 1.234 s"
    for line in err.splitlines():
        if " took " in line:
            return float(line.split(" took ")[1].split()[0])
    sys.exit("qv32 did not report the command's time")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", default="1,8,64", help="file sizes in MiB")
    parser.add_argument("--runs", type=int, default=5, help="runs of each command; the fastest counts")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    build()

    with tempfile.TemporaryDirectory() as work:
        host = os.path.join(work, "QV Editor (x86)")
        os.makedirs(host)
        for name in ("qv32", "QVINDENT.so", "windent.exe"):
            shutil.copy2(os.path.join(BIN, name), host)
        user = os.path.join(work, "user")
        os.makedirs(user)

        print(f"{'MiB':>4} {'windent s':>10} {'command s':>10} {'ratio':>6} {'qv32 s':>8} {'ratio':>6}"
              f" {'qv32 peak':>10} {'x size':>7} {'command s/MiB':>14}")
        rows = []
        for size in sizes:
            source = os.path.join(user, "file.c")
            subprocess.run([sys.executable, os.path.join(ROOT, "bench", "generate_c.py"), str(size), source],
                           check=True)
            nbytes = os.path.getsize(source)
            # Interleaved, so that a slow spell of the machine hits both alike.
            alone, command, whole, peak = [], [], [], 0
            for _ in range(args.runs):
                alone.append(run([os.path.join(host, "windent.exe"), "file.c", "alone.c"], user)[0])
                seconds, kib, err = run([os.path.join(host, "qv32"), "--timing", "-o", "whole.c", "file.c"], user)
                whole.append(seconds)
                command.append(command_seconds(err))
                peak = max(peak, kib)
            with open(os.path.join(user, "alone.c"), "rb") as a, open(os.path.join(user, "whole.c"), "rb") as w:
                if a.read() != w.read():
                    sys.exit("qv32's result differs from windent's")
            alone, command, whole = min(alone), min(command), min(whole)
            rows.append((size, command))
            print(f"{size:>4} {alone:>10.3f} {command:>10.3f} {command / alone:>6.2f} {whole:>8.3f} {whole / alone:>6.2f}"
                  f" {peak / 1024:>6.1f} MiB {peak * 1024 / nbytes:>6.2f}x {command / size:>14.4f}")
        if len(rows) > 1:
            (s0, t0), (s1, t1) = rows[0], rows[-1]
            print(f"the command's time grows {t1 / t0:.1f}x for {s1 // s0}x the input ({(t1 / t0) / (s1 / s0):.2f} of linear)")
        print("command: the QVIndent command alone, as qv32 --timing reports it; qv32: the whole program,")
        print("loading the file and writing the result included. Aims at the largest size: the command")
        print("at most 1.10 times windent alone, qv32's peak memory at most 4 times the file, linear growth.")


if __name__ == "__main__":
    main()
