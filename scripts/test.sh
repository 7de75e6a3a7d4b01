#!/usr/bin/env bash
# Configures, builds and runs every test suite from a fresh clone.
set -euo pipefail
cd "$(dirname "$0")/.."

for preset in release sanitize; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
