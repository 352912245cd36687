#!/usr/bin/env bash
# Sets up, checks the format, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
scripts/build.sh
build=${TANDEO_BUILD_DIR:-build}
jobs=$(nproc)
cd "$build"
ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 300
