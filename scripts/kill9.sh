#!/usr/bin/env bash
# The long crash-safety run: the e2e_crash cycle (a writer refreshing a course,
# queueing reports and downloading a media file, killed with SIGKILL at a random
# moment, then the database, library, queues and partial file checked and the
# download finished) repeated many times.
#   bash scripts/kill9.sh [cycles] [seed]     (default 100 cycles, a random seed)
# Prints the seed, every cycle's kill point and the result; exits non-zero on
# the first failed cycle (run again with the same seed to repeat it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cycles="${1:-100}"
seed="${2:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
build="${KV_BUILD_DIR:-$root/build}"
cmake --build "$build" --target tst_e2e_crash >/dev/null

state="$(mktemp -d /tmp/kestrova-kill9.XXXXXX)"
source "$root/scripts/services.sh"
cleanup() { kv_services_stop "$state"; rm -rf "$state"; }
trap cleanup EXIT
kv_services_start "$state"

echo "kill9: $cycles cycles, seed $seed"
# All cycles run in one test function: lift Qt Test's 5-minute limit (a minute a cycle).
QTEST_FUNCTION_TIMEOUT=$((cycles * 60000)) KV_KILL9_CYCLES="$cycles" KV_KILL9_SEED="$seed" "$build/tests/tst_e2e_crash" -maxwarnings 0 2>&1 \
  | tee "$state/run.log" | grep -E "killed after|PASS|FAIL|Totals" || true
killed=$(grep -c "killed after" "$state/run.log" || true)
if grep -q "^Totals: .* 0 failed" "$state/run.log"; then
  echo "kill9: $killed kills, all checks passed (seed $seed)"
else
  echo "kill9: FAILED after $killed kills (seed $seed)"
  exit 1
fi
