#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test with its own headless display,
# sound server and session bus. Extra arguments go to ctest (for example -R media).
# Everything the tests need is started here, so a skipped test is a failure:
# KV_TEST_STRICT=1 turns every KV_SKIP into a failure with its reason (a plain
# QSKIP is refused below, since CTest would count it as passed).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if grep -rn --include='*.cpp' --include='*.h' 'QSKIP(' "$root/tests" | grep -v "^$root/tests/support/"; then
  echo "test.sh: use KV_SKIP (tests/support/TestEnv.h) instead of QSKIP above, so that a skip fails here" >&2
  exit 1
fi
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

state="$(mktemp -d /tmp/kestrova-test.XXXXXX)"
source "$root/scripts/services.sh"
cleanup() { kv_services_stop "$state"; rm -rf "$state"; }
trap cleanup EXIT
kv_services_start "$state"

export KV_TEST_STRICT=1
build="${KV_BUILD_DIR:-$root/build}"
cd "$build"
ctest --output-on-failure --timeout 300 -j 2 "$@"
