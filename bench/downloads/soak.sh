#!/usr/bin/env bash
# Runs a download benchmark from the build folder without a display:
#   bench/downloads/soak.sh fault_soak [transfers]
#   bench/downloads/soak.sh throughput [megabytes] [rounds]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${KV_BUILD_DIR:-$root/build}"
name="${1:?fault_soak or throughput}"
shift
cmake --build "$build" --target "$name" kestrova-devserver >/dev/null
exec env QT_QPA_PLATFORM=offscreen "$build/bench/downloads/$name" "$@"
