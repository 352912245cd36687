#!/usr/bin/env bash
# Configures (once) and builds into build/ with Ninja and ccache; TANDEO_BUILD_TARGET
# names one target instead of all.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
build=${TANDEO_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
# A source file added under a globbed folder is not always seen by AUTOMOC in an
# existing build tree; letting every autogen step run again costs little.
find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$build" --target "${TANDEO_BUILD_TARGET:-all}"
