#!/usr/bin/env python3
"""windent on real code: how much of a consistently indented project it keeps,
how much it repairs, how well it copies a style, and how fast it is, beside
Vim's `=` and clang-format set up for each project's style.

usage: real_bench.py [--corpus DIR] [--cache DIR] [--styles a,b] [--mb N]
                     [--seed N] [--skip-others] [--jobs N] [--instructions]

The corpus (real C and C++ in several styles, from Debian source packages) is
made by bench/real_corpus.py when --corpus does not hold it yet.

A *code line* is a line that is not blank and does not begin inside a block
comment or a literal (a raw string, a string continued with a backslash).
The measures, each over the code lines of every file of a style:

  changed   % of code lines that differ (trailing blanks aside) after
            re-indenting the original file; for windent with no options, as
            the editor runs it, and with the style's width and tabs given
  repaired  % of code lines right after re-indenting a copy where a fifth of
            the code lines (chosen with --seed) have a wrong indentation
  like      % of code lines right after re-indenting a copy where every line
            (but those inside literals) lost its indentation, the style coming
            from another file of the same style (`windent --like FILE` when
            windent has it; otherwise the width and tabs given, marked *), and
            from a folder of the project's other files (`--like DIR`), which
            is where that other file is read from too

Vim runs headless (vim -Es) with cinoptions chosen by hand per style;
clang-format with the project's own .clang-format where it has one and an
approximation otherwise (includes never sorted). clang-format may join and
split lines: its lines are matched to the original's with difflib.

Speed: windent's MB/s (fastest of seven runs) and peak memory on each style's
files joined and repeated to about --mb MB (where inferring the style still
costs a share) and to about --big-mb MB (the streaming rate), and its seconds
per MB on the first beside those of GNU indent (apt-get install indent) and
clang-format on the joined files once (clang-format's time grows faster than
its input).
"""
import argparse
import concurrent.futures
import difflib
import os
import random
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINDENT = os.path.join(ROOT, "build", "release", "bin", "windent.exe")

# style -> (indent width, tabs, Vim settings, clang-format settings when the project has none)
STYLES = {
    "c-tabs-kr": (8, True, "noet ts=8 sw=8 cino=:0,l1,t0,(0", None),
    "c-tabs-openbsd": (8, True, "noet ts=8 sw=8 cino=:0,l1,t0,+4,(4,u4,W4",
                       "{BasedOnStyle: LLVM, UseTab: Always, TabWidth: 8, IndentWidth: 8, ContinuationIndentWidth: 4,"
                       " BreakBeforeBraces: Linux, AlwaysBreakAfterReturnType: AllDefinitions,"
                       " AlignAfterOpenBracket: DontAlign, IndentCaseLabels: false, ColumnLimit: 80,"
                       " AllowShortFunctionsOnASingleLine: None, AllowShortIfStatementsOnASingleLine: Never}"),
    "c-gnu": (2, False, "et ts=8 sw=2 cino=>4,n-2,{2,^-2,:2,=2,g0,h2,p5,t0,+2,(0,u0,w1,m1",
              "{BasedOnStyle: GNU}"),
    "c-2space": (2, False, "et sw=2 cino=:0,l1,t0,+4,(0,W4",
                 "{BasedOnStyle: LLVM, IndentWidth: 2, ContinuationIndentWidth: 4, ColumnLimit: 80,"
                 " IndentCaseLabels: false, AllowShortFunctionsOnASingleLine: None,"
                 " AllowShortIfStatementsOnASingleLine: Never, AllowShortLoopsOnASingleLine: false}"),
    "c-4space": (4, False, "et sw=4 cino=:0,l1,t0,(0,W4",
                 "{BasedOnStyle: LLVM, IndentWidth: 4, ColumnLimit: 80, BreakBeforeBraces: Linux,"
                 " AlwaysBreakAfterReturnType: AllDefinitions, IndentCaseLabels: false,"
                 " AlignConsecutiveDeclarations: true, AllowShortFunctionsOnASingleLine: None,"
                 " AllowShortIfStatementsOnASingleLine: Never}"),
    "cpp-google": (2, False, "et sw=2 cino=g1,h1,N-s,:s,=s,l1,t0,+4,(0,W4,i4,j1", None),
    "cpp-2space-fmt": (2, False, "et sw=2 cino=g1,h1,N-s,:0,l1,t0,+4,(0,W4,i4,j1", None),
    "cpp-4space": (4, False, "et sw=4 cino=g0,h4,N-s,:0,l1,t0,+4,(0,W4,i4,j1", None),
}

def line_states(text):
    """For each line: (begins in a block comment, begins in a literal)."""
    states = []
    comment = False
    literal = None  # closing text of a raw string, or '"' for a continued string
    i, n = 0, len(text)
    line_start = True
    while i <= n:
        if line_start:
            states.append((comment, literal is not None))
            line_start = False
        if i == n:
            break
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if comment:
            if text.startswith("*/", i):
                comment = False
                i += 2
            else:
                i += 1
            continue
        if literal is not None:
            if literal == '"':
                if c == "\\" and i + 1 < n:
                    i += 2
                    continue
                if c == '"':
                    literal = None
                i += 1
            elif text.startswith(literal, i):
                i += len(literal)
                literal = None
            else:
                i += 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 2 if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n" else 1
            continue
        if text.startswith("/*", i):
            comment = True
            i += 2
            continue
        if c == '"':
            prefix = re.search(r"[A-Za-z0-9_]*$", text[max(0, i - 8):i]).group()
            close = text.find("(", i)
            if prefix in ("R", "u8R", "uR", "UR", "LR") and 0 <= close - i - 1 <= 16 and \
                    not re.search(r'[\s()\\"]', text[i + 1:close]):
                literal = ")" + text[i + 1:close] + '"'
                i = close + 1
                continue
            literal = '"'
            i += 1
            continue
        if c == "'":
            before = re.search(r"[0-9A-Za-z_']*$", text[max(0, i - 40):i]).group()
            if before[:1].isdigit():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] not in "'\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            continue
        i += 1
    return states


def code_lines(lines, states):
    return [k for k, line in enumerate(lines) if line.strip() and not states[k][0] and not states[k][1]]


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "surrogateescape")


def lines_of(text):
    return text.split("\n")


def right_fraction(original, result, codes):
    """How many of the original's code lines come back the same (trailing blanks aside)."""
    want = [line.rstrip() for line in original]
    got = [line.rstrip() for line in result]
    if len(want) == len(got):
        return sum(1 for k in codes if want[k] == got[k])
    matcher = difflib.SequenceMatcher(None, want, got, autojunk=False)
    same = set()
    for block in matcher.get_matching_blocks():
        same.update(range(block.a, block.a + block.size))
    return sum(1 for k in codes if k in same)


def break_indentation(lines, codes, rng):
    broken = list(lines)
    for k in rng.sample(codes, len(codes) // 5):
        body = lines[k].lstrip(" \t")
        old = lines[k][:len(lines[k]) - len(body)]
        while True:
            new = rng.choice(["", " " * rng.randint(1, 12), "\t" * rng.randint(1, 3), old + "  ", old[:-1],
                              old + "\t", " " * rng.randint(1, 4) + old])
            if new != old:
                break
        broken[k] = new + body
    return broken


def strip_indentation(lines, states):
    return [line if states[k][1] else line.lstrip(" \t") for k, line in enumerate(lines)]


def run(command, text, cwd=None):
    result = subprocess.run(command, input=text.encode("utf-8", "surrogateescape"), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, cwd=cwd)
    if result.returncode != 0:
        return None
    return result.stdout.decode("utf-8", "surrogateescape")


class Tools:
    def __init__(self, args, work):
        self.work = work
        help_text = subprocess.run([WINDENT, "--help"], stdout=subprocess.PIPE, text=True).stdout
        self.has_like = "--like" in help_text
        self.vim = shutil.which("vim") and not args.skip_others
        self.clang_format = shutil.which("clang-format") and not args.skip_others
        self.indent = shutil.which("indent") and not args.skip_others

    def windent(self, text, options):
        return run([WINDENT] + options + ["-", "-"], text, cwd=self.work)

    def vim_indent(self, text, settings, suffix):
        with tempfile.NamedTemporaryFile("wb", suffix=suffix, dir=self.work, delete=False) as f:
            f.write(text.encode("utf-8", "surrogateescape"))
            path = f.name
        try:
            subprocess.run(["vim", "-Es", "-u", "NONE", "-i", "NONE", "-N", "-c", "set cindent " + settings,
                            "-c", "normal! gg=G", "-c", "wq", path], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
            return read(path)
        except subprocess.TimeoutExpired:
            return None
        finally:
            os.unlink(path)

    def clang(self, text, style_arg, suffix):
        return run(["clang-format", style_arg, "--assume-filename=x" + suffix], text)


def clang_style_arg(corpus, style, work):
    own = os.path.join(corpus, style, ".clang-format")
    settings = STYLES[style][3]
    if os.path.isfile(own):
        kept = [line for line in read(own).split("\n")
                if not line.startswith("SortIncludes") and line.strip() not in ("...", "---")]
        path = os.path.join(work, style + ".clang-format")
        with open(path, "w") as f:
            f.write("\n".join(kept) + "\nSortIncludes: false\n")
        return "--style=file:" + path
    return "--style=" + settings[:-1] + ", SortIncludes: false}"


def measure_file(tools, corpus, style, files, index, seed, clang_arg):
    width, tabs, vim_settings, _ = STYLES[style]
    path = os.path.join(corpus, style, files[index])
    suffix = os.path.splitext(path)[1]
    text = read(path)
    lines = lines_of(text)
    states = line_states(text)
    codes = code_lines(lines, states)
    rng = random.Random(f"{seed}:{files[index]}")
    broken = "\n".join(break_indentation(lines, codes, rng))
    stripped = "\n".join(strip_indentation(lines, states))
    given = ["--indent-width", str(width)] + (["--tabs"] if tabs else ["--spaces"])
    # The project's other files as a folder of their own, as a user would
    # give them; the model file is the next one there, so that what is
    # beside it is the project without the file being indented.
    folder = os.path.join(tools.work, f"like-{style}-{index}")
    os.makedirs(folder, exist_ok=True)
    for k, name in enumerate(files):
        if k != index and not os.path.lexists(os.path.join(folder, name)):
            os.symlink(os.path.join(corpus, style, name), os.path.join(folder, name))
    like_path = os.path.join(folder, files[(index + 1) % len(files)])
    like = ["--like", like_path] if tools.has_like else given
    like_folder = ["--like", folder]

    counts = {"code": len(codes)}
    failures = {}

    def score(name, result):
        if result is None:
            failures[name] = failures.get(name, 0) + 1
            return
        counts[name] = right_fraction(lines, lines_of(result), codes)

    once = tools.windent(text, [])
    score("windent kept", once)
    score("windent -w kept", tools.windent(text, given))
    repaired = tools.windent(broken, [])
    score("windent repaired", repaired)
    # What the editor's user meets running the command twice: the style
    # found in windent's own output re-indents it the same way.
    for name, result in (("originals", once), ("repaired", repaired)):
        if result is not None:
            counts[f"unstable {name}"] = int(tools.windent(result, []) != result)
    score("windent -w repaired", tools.windent(broken, given))
    score("windent like", tools.windent(stripped, like))
    if tools.has_like:
        score("windent folder like", tools.windent(stripped, like_folder))
    if tools.vim:
        score("vim kept", tools.vim_indent(text, vim_settings, suffix))
        score("vim repaired", tools.vim_indent(broken, vim_settings, suffix))
        score("vim like", tools.vim_indent(stripped, vim_settings, suffix))
    if tools.clang_format:
        score("clang-format kept", tools.clang(text, clang_arg, suffix))
        score("clang-format repaired", tools.clang(broken, clang_arg, suffix))
        score("clang-format like", tools.clang(stripped, clang_arg, suffix))
    return counts, failures


def peak_rss_kib(command, stdin_path):
    """Peak resident memory of one run. A process started from Python takes
    Python's own peak with it through exec, which hides anything smaller:
    GNU time (apt-get install time), a small process, measures it when there."""
    if os.access("/usr/bin/time", os.X_OK):
        with tempfile.NamedTemporaryFile("r") as report, open(stdin_path, "rb") as f:
            subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%M"] + command, stdin=f,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return int(report.read().strip().split("\n")[-1] or 0)
    probe = ("import resource, subprocess, sys\n"
             "with open(sys.argv[1], 'rb') as f:\n"
             "    subprocess.run(sys.argv[2:], stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    out = subprocess.run([sys.executable, "-c", probe, stdin_path] + command, stdout=subprocess.PIPE, text=True)
    return int(out.stdout.strip() or 0)


def seconds(command, stdin_path, runs=1, must_succeed=True):
    best = None
    for _ in range(runs):
        with open(stdin_path, "rb") as f:
            start = time.perf_counter()
            result = subprocess.run(command, stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            elapsed = time.perf_counter() - start
        if result.returncode != 0 and must_succeed:
            return None
        best = elapsed if best is None else min(best, elapsed)
    return best


def instructions(command, stdin_path):
    """Instructions of one run under valgrind's cachegrind, which unlike
    time do not vary with the machine's load; None without valgrind."""
    if not shutil.which("valgrind"):
        return None
    with open(stdin_path, "rb") as f:
        result = subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=no", "--cachegrind-out-file=/dev/null"]
                                + command, stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    found = re.search(r"I\s+refs:\s+([\d,]+)", result.stderr)
    return int(found.group(1).replace(",", "")) if found and result.returncode == 0 else None


def instruction_figures(path, size):
    """windent's instructions a byte on `path` as the editor runs it, and
    how many of them working out the style takes: the run with the style
    found given as options finds nothing."""
    whole = instructions([WINDENT, "-", "-"], path)
    printed = subprocess.run([WINDENT, "--print-style", path], stdout=subprocess.PIPE, text=True).stdout
    given = instructions([WINDENT] + [w for w in printed.split() if w.startswith("--")] + ["-", "-"], path)
    if whole is None or given is None:
        return {}
    return {"windent instructions/byte": whole / size, "re-indenting alone instructions/byte": given / size,
            "finding the style M instructions": (whole - given) / 1e6}


def speed(tools, corpus, style, files, megabytes, big_megabytes, work, clang_arg, count_instructions=False):
    """windent on the style's files joined and repeated to about `megabytes`
    (where the fixed cost of inferring the style still shows) and to about
    `big_megabytes` (the streaming rate); the others, slower by far
    (clang-format's time grows faster than its input), on the joined files
    once. Times are given per MB."""
    joined = "".join(read(os.path.join(corpus, style, name)).rstrip("\n") + "\n" for name in files)
    data = joined.encode("utf-8", "surrogateescape")
    suffix = os.path.splitext(files[0])[1]
    once = os.path.join(work, f"{style}-joined{suffix}")
    with open(once, "wb") as f:
        f.write(data)
    figures = {}
    for label, target in (("", megabytes), ("big ", big_megabytes)):
        copies = max(1, int(target * 1e6 / max(1, len(data))))
        repeated = os.path.join(work, f"{style}-repeated{suffix}")
        with open(repeated, "wb") as f:
            for _ in range(copies):
                f.write(data)
        size = len(data) * copies / 1e6
        windent_s = seconds([WINDENT, "-", "-"], repeated, runs=7)
        figures[f"{label}MB"] = size
        figures[f"windent {label}MB/s"] = size / windent_s if windent_s else None
        figures[f"windent {label}peak MiB"] = peak_rss_kib([WINDENT, "-", "-"], repeated) / 1024
        if not label:
            figures["windent s/MB"] = windent_s / size if windent_s else None
            if count_instructions:
                figures.update(instruction_figures(repeated, size * 1e6))
        os.remove(repeated)
    if tools.indent:
        indent_s = seconds(["indent", "-st"], once, must_succeed=False)
        figures["GNU indent s/MB"] = indent_s / (len(data) / 1e6)
    if tools.clang_format:
        clang_s = seconds(["clang-format", clang_arg, "--assume-filename=" + once], once)
        figures["clang-format s/MB"] = clang_s / (len(data) / 1e6) if clang_s else None
    return figures


def build():
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "--target", "windent"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)


def percent(part, whole):
    return f"{100.0 * part / whole:.1f}" if whole else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", default=os.environ.get("QV_REAL_CORPUS", "/work/corpus"))
    parser.add_argument("--cache", help="download folder for bench/real_corpus.py")
    parser.add_argument("--styles", help="comma-separated styles (default: all)")
    parser.add_argument("--mb", type=float, default=4.0, help="size of each style's speed input in MB")
    parser.add_argument("--big-mb", type=float, default=64.0,
                        help="size of each style's large speed input in MB, for the streaming rate")
    parser.add_argument("--seed", type=int, default=11)
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--skip-others", action="store_true", help="windent alone: no Vim, clang-format, indent")
    parser.add_argument("--no-build", action="store_true", help="use the release windent as it is")
    parser.add_argument("--instructions", action="store_true",
                        help="also count windent's instructions on the --mb input with valgrind, which do not "
                             "vary from run to run as its time does (a minute or two more)")
    args = parser.parse_args()
    if not args.no_build:
        build()
    styles = args.styles.split(",") if args.styles else list(STYLES)
    if not all(os.path.isdir(os.path.join(args.corpus, s)) for s in styles):
        command = [sys.executable, os.path.join(ROOT, "bench", "real_corpus.py"), "--out", args.corpus]
        subprocess.run(command + (["--cache", args.cache] if args.cache else []), check=True)

    with tempfile.TemporaryDirectory() as work:
        tools = Tools(args, work)
        totals, speeds, failed = {}, {}, {}
        for style in styles:
            files = sorted(f for f in os.listdir(os.path.join(args.corpus, style)) if not f.startswith("."))
            clang_arg = clang_style_arg(args.corpus, style, work) if tools.clang_format else None
            summed, failures = {}, {}
            with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
                jobs = [pool.submit(measure_file, tools, args.corpus, style, files, i, args.seed, clang_arg)
                        for i in range(len(files))]
                for job in jobs:
                    counts, failures_here = job.result()
                    for key, value in counts.items():
                        summed[key] = summed.get(key, 0) + value
                    for key, value in failures_here.items():
                        failures[key] = failures.get(key, 0) + value
            totals[style] = (len(files), summed)
            failed[style] = failures
            speeds[style] = speed(tools, args.corpus, style, files, args.mb, args.big_mb, work, clang_arg,
                                  args.instructions)
            print(f"measured {style}", file=sys.stderr)

    versions = []
    for name, command in (("vim", ["vim", "--version"]), ("clang-format", ["clang-format", "--version"]),
                          ("indent", ["indent", "--version"])):
        if shutil.which(name) and not args.skip_others:
            first = subprocess.run(command, stdout=subprocess.PIPE, text=True).stdout.split("\n")[0]
            versions.append(first.strip())
    print("peers: " + ("; ".join(versions) if versions else "none"))
    like_note = "" if tools.has_like else "*"
    tools_present = ["windent", "windent -w"] + (["vim"] if tools.vim else []) + \
        (["clang-format"] if tools.clang_format else [])

    def table(title, measure, columns, invert=False):
        print(f"\n{title}")
        print(f"| style | files | code lines | " + " | ".join(columns) + " |")
        print("|---|---:|---:|" + "---:|" * len(columns))
        for style in styles:
            count, summed = totals[style]
            cells = []
            for tool in columns:
                key = f"{tool.rstrip('*')} {measure}"
                if key not in summed:
                    cells.append("-")
                    continue
                value = summed[key] if not invert else summed["code"] - summed[key]
                cells.append(percent(value, summed["code"]))
            print(f"| {style} | {count} | {summed['code']} | " + " | ".join(cells) + " |")

    table("% of code lines changed, re-indenting the originals (windent: no options / width and tabs given)",
          "kept", tools_present, invert=True)
    table("% of code lines right after repairing a fifth given wrong indentation", "repaired", tools_present)
    table(f"% of code lines right on fully stripped files, the style from another file "
          f"(windent {'--like FILE' if tools.has_like else 'width and tabs given*'}; folder: --like given a "
          f"folder of the project's other files)", "like",
          ["windent" + like_note] + (["windent folder"] if tools.has_like else []) + tools_present[2:])
    if not tools.has_like:
        print("* this windent has no --like; the style's width and tabs were given instead")

    print("\nfiles whose output windent changes when given it again (no options)")
    print("| style | files | from the originals | from the repaired copies |")
    print("|---|---:|---:|---:|")
    for style in styles:
        count, summed = totals[style]
        print(f"| {style} | {count} | {summed.get('unstable originals', 0)} | {summed.get('unstable repaired', 0)} |")

    print("\nspeed: windent on each style's files joined and repeated to MB and to big MB; GNU indent and"
          " clang-format on the joined files once")
    keys = ["MB", "windent MB/s", "windent peak MiB", "big MB", "windent big MB/s", "windent big peak MiB",
            "windent s/MB", "GNU indent s/MB", "clang-format s/MB"]
    print("| style | " + " | ".join(keys) + " |")
    print("|---|" + "---:|" * len(keys))
    for style in styles:
        cells = []
        for key in keys:
            value = speeds[style].get(key)
            cells.append("-" if value is None else f"{value:.3g}" if value < 1000 else f"{value:.0f}")
        print(f"| {style} | " + " | ".join(cells) + " |")
    if args.instructions:
        keys = ["windent instructions/byte", "re-indenting alone instructions/byte", "finding the style M instructions"]
        print("\ninstructions (valgrind) on the MB input: in all, with the style found given as options, and "
              "the difference")
        print("| style | " + " | ".join(keys) + " |")
        print("|---|" + "---:|" * len(keys))
        for style in styles:
            value = [speeds[style].get(key) for key in keys]
            print(f"| {style} | " + " | ".join("-" if v is None else f"{v:.1f}" for v in value) + " |")
    problems = {style: f for style, f in failed.items() if f}
    if problems:
        print("\nruns that failed or refused (all their code lines counted as wrong):")
        for style, f in problems.items():
            print(f"  {style}: " + ", ".join(f"{k} {v}" for k, v in sorted(f.items())))


if __name__ == "__main__":
    main()
