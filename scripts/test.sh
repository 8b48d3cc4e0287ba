#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
# Paths relative to the checkout, so every clone shares one compiler cache.
export CCACHE_BASEDIR="$PWD"
preset=${1:-ci}
cmake --preset "$preset" -G "Unix Makefiles" >/dev/null
build_dir=build-$preset
cmake --build "$build_dir" -j"$(nproc)"
cd "$build_dir"
ctest --output-on-failure -j"$(nproc)"
