#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test with its own headless display,
# sound server and session bus. Extra arguments go to ctest (for example -R media).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

state="$(mktemp -d /tmp/kestrova-test.XXXXXX)"
source "$root/scripts/services.sh"
cleanup() { kv_services_stop "$state"; rm -rf "$state"; }
trap cleanup EXIT
kv_services_start "$state"

build="${KV_BUILD_DIR:-$root/build}"
cd "$build"
ctest --output-on-failure --timeout 300 -j 2 "$@"
