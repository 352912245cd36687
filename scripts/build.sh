#!/usr/bin/env bash
# Configures (once) and builds into build/ with Ninja and ccache; TANDEO_BUILD_TARGET
# names one target instead of all.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache keys on paths relative to the checkout, not on its folder (the unity
# sources that CMake writes name their files by absolute path, so those hit
# only in the same folder); on a miss it reads the compiler's own dependency
# file instead of running the preprocessor first, so an empty cache costs
# little.
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_DEPEND=1
build=${TANDEO_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
# A source file added under a globbed folder is not always seen by AUTOMOC in an
# existing build tree; letting every autogen step run again costs little.
find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$build" --target "${TANDEO_BUILD_TARGET:-all}"
