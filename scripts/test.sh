#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
# Paths relative to the checkout, so every clone shares one compiler cache.
export CCACHE_BASEDIR="$PWD"
# The configure, build and test presets of one name (CMakePresets.json): ci, asan or default.
preset=${1:-ci}
build_dir=build-$preset
cmake --preset "$preset" -G "Unix Makefiles" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)"
# The ci preset also runs clang-tidy over the files changed since main (scripts/tidy.sh --all: every file).
if [ "$preset" = ci ]; then
    scripts/tidy.sh "$build_dir"
    scripts/package-check.sh "$build_dir"
    # Each libFuzzer target for a minute; an input that fails becomes a regression case of the tests.
    scripts/fuzz.sh 60
fi
