#!/usr/bin/env bash
# Builds the host, the module and the formatter, then re-indents the shipped
# example through them and prints the result.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --preset release -S "$root" >/dev/null
cmake --build --preset release --target qv32 QVINDENT windent >/dev/null
example="${1:-$root/examples/messy.c}"
example="$(cd "$(dirname "$example")" && pwd)/$(basename "$example")"
# The command's temporary files go in the current directory: use a fresh one.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$root/build/release/bin/qv32" "$example"
