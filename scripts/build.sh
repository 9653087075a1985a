#!/usr/bin/env bash
# Configures and builds into build/ (ccache shared across checkouts).
# --sanitize builds the program and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ instead. Other arguments name
# targets to build (default: everything).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
options=()
default_build="$root/build"
targets=()
for a in "$@"; do
  case "$a" in
    --sanitize)
      options+=(-DKV_SANITIZE=ON)
      default_build="$root/build-asan"
      # clang, when installed, also builds the fuzz targets (read at the first
      # configure of the folder only).
      if command -v clang++ >/dev/null; then options+=(-DCMAKE_CXX_COMPILER=clang++); fi
      ;;
    *) targets+=(--target "$a") ;;
  esac
done
# Paths below the checkout are made relative and the build folder is left out of
# the hash (it only names the debug information's compile folder), so that other
# checkouts (CI's fresh clone) share the results.
export CCACHE_BASEDIR="$root" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kestrova-ccache}" CCACHE_NOHASHDIR=1
build="${KV_BUILD_DIR:-$default_build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${options[@]+"${options[@]}"} >/dev/null

# The automatic moc step of a library does not run again by itself when header
# files are added to or removed from its folder (a folder that had none keeps
# an empty moc list: "undefined reference to vtable"). When the set of headers
# changed since the last build, every moc step runs again (moc itself only
# redoes what changed).
headers="$(cd "$root" && find src tests tools bench -name '*.h' | sort)"
if [ "$headers" != "$(cat "$build/.kv-headers" 2>/dev/null || true)" ]; then
  find "$build" -path '*_autogen/timestamp' -delete
  printf '%s' "$headers" > "$build/.kv-headers"
fi
cmake --build "$build" --parallel "$(nproc)" ${targets[@]+"${targets[@]}"}
