#!/usr/bin/env bash
# Builds the Debian package kestrova_<version>_amd64.deb from the build in
# build/ (sets the machine up and builds first, like the other scripts).
# Usage: bash scripts/package.sh [output folder]   (default: build/package)
# Install it with: apt install ./kestrova_<version>_amd64.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build="${KV_BUILD_DIR:-$root/build}"
out="$(mkdir -p "${1:-$build/package}" && cd "${1:-$build/package}" && pwd)"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
rm -rf "$out/_CPack_Packages"
deb="$(ls -t "$out"/kestrova_*_amd64.deb | head -n1)"
echo "$deb"
