#!/usr/bin/env bash
# Renders the launcher icon at the sizes the desktop asks for from the one
# drawing, resources/skin/icon.svg. Run it after changing the drawing and commit
# the PNG files (the build does not need the renderer).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
command -v rsvg-convert >/dev/null || { echo "make-icons: needs rsvg-convert (apt-get install librsvg2-bin)" >&2; exit 1; }
for s in 16 24 32 48 64 128 256 512; do
  rsvg-convert -w "$s" -h "$s" "$root/resources/skin/icon.svg" -o "$root/resources/desktop/icons/$s.png"
done
