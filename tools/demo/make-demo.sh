#!/usr/bin/env bash
# Makes the demo course for the local course service, into the folder given:
#   demo.kvpkg                      the package file to import into the player
#   courses/<cid>.json              the course document the service refreshes with
#   img/<name>                      images of the header, lessons, items and questions
#   cdn/<lid>/<cdn>/<cid>/<id>[L].lumo   media files the CDN hosts serve
# Run: tools/demo/make-demo.sh <folder>; then
#   kestrova-devserver --root <folder> --certs <folder>/certs --hosts-ini <data folder>/hosts.ini
# Idempotent: a folder made by this same script is left as it is. Only the
# names above (and certs/) are written in the folder.
set -euo pipefail

out="${1:?usage: make-demo.sh <output folder>}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

stamp="$(cat "$here/make-demo.sh" "$here/demo.py" | sha256sum | cut -d' ' -f1)"
if [ -f "$out/.demo-stamp" ] && [ "$(cat "$out/.demo-stamp")" = "$stamp" ]; then
  echo "demo course in $out is up to date"
  exit 0
fi

# Identifiers of the demo (24 hex digits; the CDN segment 32).
LID=5f1e0c2a9b3d4e6f7a8b9c01
CID=5f1e0c2a9b3d4e6f7a8b9c02
CDN=3c9a1f0e7d2b4c6a8e0f1a2b3c4d5e6f

tmp="$(mktemp -d "$out/.make-XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
media="$tmp/cdn/$LID/$CDN/$CID"
mkdir -p "$media" "$tmp/img" "$tmp/courses"

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# video <id> <size> <seconds> <tone Hz> <kbit/s>: H.264 + AAC in MP4 with the
# index first (faststart), a key frame every 2 s so seeking stays cheap.
video() {
  local id="$1" size="$2" secs="$3" tone="$4" rate="$5"
  ff -f lavfi -i "testsrc2=size=$size:rate=25:duration=$secs" \
     -f lavfi -i "sine=frequency=$tone:sample_rate=44100:duration=$secs" \
     -c:v libx264 -preset ultrafast -b:v "${rate}k" -maxrate "${rate}k" -bufsize "$((rate * 2))k" \
     -g 50 -pix_fmt yuv420p \
     -c:a aac -b:a 64k -ac 2 -shortest -movflags +faststart -f mp4 "$media/$id.lumo"
}

# The media items of the document (ids match demo.py).
# The introduction is long enough to resume: a position is kept only when
# more than 30 seconds remain.
video 5f1e0c2a9b3d4e6f7a8b9c11 640x360 90 440 250 &
video 5f1e0c2a9b3d4e6f7a8b9c11L 320x180 90 440 100 &
wait
video 5f1e0c2a9b3d4e6f7a8b9c14 1280x720 12 550 500 &
video 5f1e0c2a9b3d4e6f7a8b9c14L 320x180 12 550 100 &
wait
video 5f1e0c2a9b3d4e6f7a8b9c16 320x240 8 660 200 &
# The audio item: MP3, which needs no index at its start.
ff -f lavfi -i "sine=frequency=330:sample_rate=44100:duration=15:beep_factor=4" \
   -c:a libmp3lame -b:a 64k -ac 2 -f mp3 "$media/5f1e0c2a9b3d4e6f7a8b9c12.lumo" &
wait

# Images: the course picture, lesson pictures, the audio item's still and a
# question picture.
ff -f lavfi -i "testsrc2=size=640x360:duration=0.04" -frames:v 1 "$tmp/img/course.jpg"
ff -f lavfi -i "smptebars=size=480x270:duration=0.04" -frames:v 1 "$tmp/img/welcome.png"
ff -f lavfi -i "mandelbrot=size=320x320:rate=1" -frames:v 1 "$tmp/img/listen.jpg"
ff -f lavfi -i "rgbtestsrc=size=400x200:duration=0.04" -frames:v 1 "$tmp/img/question 1.png"
ff -f lavfi -i "yuvtestsrc=size=300x200:duration=0.04" -frames:v 1 "$tmp/img/layers.png"
ff -f lavfi -i "testsrc2=size=1600x400:duration=0.04" -frames:v 1 "$tmp/img/signal-wide.png"
ff -f lavfi -i "smptebars=size=200x150:duration=0.04" -frames:v 1 "$tmp/img/bars-small.png"
ff -f lavfi -i "testsrc=size=200x150:duration=0.04" -frames:v 1 "$tmp/img/grid-small.png"
# The package's watermark: an amber bar, lossy WebP (its pictures travel inside
# the package file, so it is kept in the working folder only).
ff -f lavfi -i "color=c=0xffb000:size=64x24:duration=0.04" -frames:v 1 -c:v libwebp -quality 90 \
   "$tmp/overlay.webp"

python3 "$here/demo.py" "$tmp" "$LID" "$CID" "$CDN"

# Put the finished pieces in place; nothing else in the folder is touched.
for name in demo.kvpkg courses img cdn; do
  rm -rf "${out:?}/$name"
  mv "$tmp/$name" "$out/$name"
done
echo "$stamp" > "$out/.demo-stamp"
du -sh "$out" | cut -f1 | sed "s|^|demo course made in $out: |"
