#!/usr/bin/env bash
# Sets up, builds and starts TandeoMac.
#   scripts/run.sh            against the platform hosts of the build
#   scripts/run.sh --local    against the local platform (tests/fixtures/platform)
#   scripts/run.sh --replay-preview [--home DIR]
#                             developers' preview of the replay screen, which the
#                             program never opens itself: made-up recordings and a
#                             replay page presented over the program against the
#                             local platform (tests/tools/replay-preview); a fresh
#                             home folder unless one is given
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build=${TANDEO_BUILD_DIR:-build}
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-background-networking --disable-component-update --disable-sync}"
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

if [ "${1:-}" = "--replay-preview" ]; then
  shift
  exec "$build/tests/tools/tandeo-replay-preview" "$@"
elif [ "${1:-}" = "--local" ]; then
  settings=$(mktemp --suffix=.ini)
  "$build/tests/fixtures/platform/tandeo-local-platform" > "$settings" &
  platform=$!
  trap 'kill $platform 2>/dev/null; rm -f "$settings"' EXIT
  for _ in $(seq 50); do [ -s "$settings" ] && grep -q start= "$settings" && break; sleep 0.1; done
  export TANDEO_SETTINGS="$settings"
  "$build/app/TandeoMac"
else
  exec "$build/app/TandeoMac"
fi
