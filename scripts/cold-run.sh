#!/usr/bin/env bash
# Times a run as CI meets it on a small machine new to the project: a fresh
# clone, an empty ccache, the build and the tests pinned to a few cores.
#   scripts/cold-run.sh [--cores LIST] [--ref REF] [--keep DIR] [--no-tests]
# LIST is taskset's core list (default 0,1); REF the commit to clone (default
# HEAD). Prints the seconds of set-up, configuring, the library, the rest of
# the build and the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
cores=0,1
ref=HEAD
keep=""
tests=1
while (($#)); do
  case "$1" in
  --cores) cores=$2; shift 2 ;;
  --ref) ref=$2; shift 2 ;;
  --keep) keep=$2; shift 2 ;;
  --no-tests) tests=0; shift ;;
  *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
jobs=$(taskset -c "$cores" nproc)
commit=$(git rev-parse "$ref")
work=${keep:-$(mktemp -d /tmp/tandeo-cold-run.XXXXXX)}
mkdir -p "$work"
[ -n "$keep" ] || trap 'rm -rf "$work"' EXIT
git clone -q --no-hardlinks "$PWD" "$work/src"
git -C "$work/src" checkout -q "$commit"
export CCACHE_DIR="$work/ccache"
export TANDEO_BUILD_DIR="$work/build"
pinned() { taskset -c "$cores" "$@"; }
now() { date +%s.%N; }
span() { printf '%.0f' "$(echo "$2 - $1" | bc)"; }

t0=$(now)
pinned "$work/src/scripts/setup.sh"
t1=$(now)
# The build script configures and then builds the target named; the library
# alone first, so that its share can be told apart.
(cd "$work/src" && TANDEO_BUILD_TARGET=TandeoLayers pinned scripts/build.sh >/dev/null)
t2=$(now)
(cd "$work/src" && TANDEO_BUILD_TARGET=Tandeo pinned scripts/build.sh >/dev/null)
t3=$(now)
(cd "$work/src" && pinned scripts/build.sh >/dev/null)
t4=$(now)
status=0
if ((tests)); then
  (cd "$TANDEO_BUILD_DIR" && pinned ctest --no-tests=error -j "$jobs" --timeout 300 >"$work/ctest.log" 2>&1) || status=$?
  tail -n 12 "$work/ctest.log"
fi
t5=$(now)

echo
echo "cold run of $commit on cores $cores ($jobs jobs)"
printf '%-10s %6s s\n' set-up "$(span "$t0" "$t1")" configure "$(span "$t1" "$t2")" \
  library "$(span "$t2" "$t3")" "rest" "$(span "$t3" "$t4")" tests "$(span "$t4" "$t5")" \
  total "$(span "$t0" "$t5")"
exit $status
