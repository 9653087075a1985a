#!/usr/bin/env bash
# Runs every fuzz target of tests/fuzz with libFuzzer, one after the other,
# each for its share of the minutes given (default 10 in total), in the clang
# checked build (build-asan/, made here when needed). New inputs that reach
# new code go to build-asan/fuzz-corpus/<target>/; a crash, a hang or a leak
# stops that target and leaves its input as build-asan/fuzz-out/<target>/
# crash-*, timeout-* or leak-* (minimise it with -minimize_crash=1 and keep it
# in tests/fuzz/corpus/<target>/). The summary per target: executions and the
# coverage libFuzzer reached (cov: edges, ft: features).
# Usage: bash scripts/fuzz.sh [minutes] [target...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
minutes="${1:-10}"
shift || true
build="${KV_BUILD_DIR:-$root/build-asan}"
all=(coursedoc coursescreen hosts media package refresh richtext uploads)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

bash "$root/scripts/setup.sh"
# The checked build is a full compile of its own: it gives way to other work.
KV_BUILD_DIR="$build" nice -n 10 bash "$root/scripts/build.sh" --sanitize "${targets[@]/#/fuzz_}"

# Longest input per target: a little above the largest seed kind.
declare -A max_len=([media]=65536 [package]=16384 [coursedoc]=16384 [coursescreen]=16384 [refresh]=16384 [richtext]=8192
  [hosts]=1024 [uploads]=4096)
# An input that runs longer than this counts as a hang. The media target
# waits for its simulated download and decodes on frame threads: on a loaded
# machine one input may take several seconds without hanging.
declare -A hang_seconds=([media]=30)
seconds=$(( minutes * 60 / ${#targets[@]} ))
[ "$seconds" -gt 0 ] || seconds=1

# Leaks inside the system libraries are not the program's (see lsan.supp). A
# leak inside Qt's JSON reader is told by the Qt function the program called,
# which needs whole stacks (Qt is built without frame pointers): the targets
# that read JSON record them, at a cost; the others (text layout allocates a
# great deal) keep the fast stacks.
asan_options="${KV_FUZZ_ASAN:-detect_leaks=1:abort_on_error=1:symbolize=1:allocator_may_return_null=1}"
declare -A whole_stacks=([coursedoc]=1 [coursescreen]=1 [package]=1 [refresh]=1)
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The targets' throwaway folders (files rewritten at every input) in memory
# when the machine has a memory filesystem.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
summary=()
status=0
for t in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$t"
  out="$build/fuzz-out/$t"
  mkdir -p "$corpus" "$out"
  seeds=("$root/tests/fuzz/corpus/$t")
  [ "$t" != media ] || seeds+=("$build/fuzz-seeds/media")
  log="$out/fuzz.log"
  export ASAN_OPTIONS="$asan_options${whole_stacks[$t]:+:fast_unwind_on_malloc=0}"
  echo "fuzz: $t for $seconds s"
  if ! (cd "$out" && nice -n 10 "$build/tests/fuzz/fuzz_$t" "$corpus" "${seeds[@]}" \
          -max_total_time="$seconds" -timeout="${hang_seconds[$t]:-10}" -rss_limit_mb=3072 -max_len="${max_len[$t]:-8192}" \
          -print_final_stats=1 -close_fd_mask=2 -artifact_prefix="$out/" >"$log" 2>&1); then
    status=1
    echo "fuzz: $t FAILED; see $log"
  fi
  execs="$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' | tail -1)"
  last="$(grep -E '#[0-9]+.*cov:' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)"
  summary+=("$t: ${execs:-?} executions, ${last:-no coverage line}")
done
printf 'fuzz: %s\n' "${summary[@]}"
exit "$status"
