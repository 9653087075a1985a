#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test with its own headless display,
# sound server and session bus. Extra arguments go to ctest (for example -R media).
# Everything the tests need is started here, so a skipped test is a failure:
# KV_TEST_STRICT=1 turns every KV_SKIP into a failure with its reason (a plain
# QSKIP is refused below, since CTest would count it as passed).
# --sanitize (first argument): the same in the checked build (build-asan/, see
# build.sh), where a memory fault, undefined behaviour or a leak fails the test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if grep -rn --include='*.cpp' --include='*.h' 'QSKIP(' "$root/tests" | grep -v "^$root/tests/support/"; then
  echo "test.sh: use KV_SKIP (tests/support/TestEnv.h) instead of QSKIP above, so that a skip fails here" >&2
  exit 1
fi

build=(bash "$root/scripts/build.sh")
default_build="$root/build"
if [ "${1:-}" = "--sanitize" ]; then
  shift
  # A full compile of its own: it gives way to other work.
  build=(nice -n 10 bash "$root/scripts/build.sh" --sanitize)
  default_build="$root/build-asan"
  # Leaks inside the system libraries are not the program's (see lsan.supp).
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:detect_stack_use_after_return=0"
  export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
export KV_BUILD_DIR="${KV_BUILD_DIR:-$default_build}"
bash "$root/scripts/setup.sh"
"${build[@]}"

state="$(mktemp -d /tmp/kestrova-test.XXXXXX)"
source "$root/scripts/services.sh"
cleanup() { kv_services_stop "$state"; rm -rf "$state"; }
trap cleanup EXIT
kv_services_start "$state"

export KV_TEST_STRICT=1
cd "$KV_BUILD_DIR"
ctest --output-on-failure --timeout 300 -j 2 "$@"
