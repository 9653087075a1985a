#!/usr/bin/env bash
# Makes the media fuzz target's seeds with ffmpeg: one-second MP4 (H.264 +
# AAC), WebM (VP9 + Opus) and MP3 files, each behind the target's mode byte
# (see fuzz_media.cpp), into the folder given. Without ffmpeg it makes none.
set -euo pipefail
out="$1"
mkdir -p "$out"
command -v ffmpeg >/dev/null || exit 0
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
v=(-f lavfi -i testsrc2=size=96x64:rate=10:duration=1)
a=(-f lavfi -i sine=frequency=440:sample_rate=22050:duration=1)
q=(-hide_banner -loglevel error -y)
ffmpeg "${q[@]}" "${v[@]}" "${a[@]}" -c:v libx264 -preset ultrafast -g 5 -c:a aac -b:a 32k \
  -movflags +faststart "$tmp/a.mp4"
ffmpeg "${q[@]}" "${v[@]}" "${a[@]}" -c:v libx264 -preset ultrafast -g 5 -c:a aac -b:a 32k "$tmp/late-index.mp4"
ffmpeg "${q[@]}" "${v[@]}" "${a[@]}" -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 50k \
  -c:a libopus -b:a 24k "$tmp/a.webm"
ffmpeg "${q[@]}" "${a[@]}" -c:a libmp3lame -b:a 32k "$tmp/a.mp3"
# mode byte: held at open (bits 0-1), cut (bit 2), seek (bit 3), growth step (bits 4-7)
seed() { { printf "\\x$1"; cat "$tmp/$2"; } > "$out/$3"; }
seed 00 a.mp4 mp4-complete
seed 19 a.mp4 mp4-half-seek
seed 2e late-index.mp4 mp4-late-index-cut-seek
seed 08 a.webm webm-complete-seek
seed 13 a.webm webm-growing
seed 00 a.mp3 mp3-complete
seed 1e a.mp3 mp3-growing-cut-seek
