#!/usr/bin/env bash
# Plays the generated 60-second 1080p30 H.264/AAC file at 1.0x and 2.0x in the
# whole program (compare_app), in mpv (--vo=x11) and in ffplay, each in a
# 1280x720 picture with sound to the PulseAudio null sink, and prints one table:
# CPU seconds per media second and peak RSS (from /usr/bin/time -v, whole
# process tree), time from process start to the first frame, dropped frames as
# each player reports them.
#   bench/compare/compare.sh [media-seconds] [build-folder]
# Starts Xvfb + PulseAudio + D-Bus itself (scripts/services.sh) unless DISPLAY
# and PULSE_SERVER are already set. Installs mpv when it is missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-30}
build=${2:-$root/build-compare}
app=$build/bench/compare/compare_app
# Poll step of the ffplay window watch (its first-frame time is only as fine as this).
poll=0.01
rates="1.0 2.0"
work=$(mktemp -d /tmp/kv-compare.XXXXXX)

[ -x "$app" ] || { echo "build compare_app first: ninja -C $build compare_app" >&2; exit 1; }
command -v mpv >/dev/null || apt-get install -y --no-install-recommends mpv >/dev/null || exit 1
command -v ffplay >/dev/null || { echo "ffplay is missing" >&2; exit 1; }

own_services=
if [ -z "${DISPLAY:-}" ] || [ -z "${PULSE_SERVER:-}" ]; then
  own_services=$work/svc
  source "$root/scripts/services.sh" start "$own_services"
fi
trap '[ -n "$own_services" ] && source "$root/scripts/services.sh" stop "$own_services"' EXIT

media=$("$app" --media) || exit 1

# Prints "<cpu seconds> <peak MiB>" from a /usr/bin/time -v report.
timed() {
  awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} /Maximum resident/ {m=$2}
              END {printf "%.2f %.0f", u + s, m / 1024}' "$1"
}

row() {   # player rate cpu-seconds media-seconds peak-MiB first-ms dropped
  awk -v p="$1" -v r="$2" -v c="$3" -v s="$4" -v m="$5" -v f="$6" -v d="$7" 'BEGIN {
    printf "%-9s %5sx %14.3f %10s %9s %15s  %s\n", p, r, (s > 0 ? c / s : 0), s, m, f, d }'
}

run_kestrova() {
  local rate=$1 out=$work/k-$1
  /usr/bin/time -v -o "$out.time" "$app" "$rate" "$seconds" >"$out.out" 2>"$out.err"
  local line; line=$(grep first_frame_ms "$out.out")
  local first shown played open setup
  first=$(sed -n 's/.*first_frame_ms=\([0-9]*\).*/\1/p' <<<"$line")
  open=$(sed -n 's/.*open_ms=\([0-9]*\).*/\1/p' <<<"$line")
  setup=$(sed -n 's/.*setup_cpu_s=\([0-9.]*\).*/\1/p' <<<"$line")
  shown=$(sed -n 's/.*shown=\([0-9]*\).*/\1/p' <<<"$line")
  played=$(sed -n 's/.*media_s=\([0-9]*\).*/\1/p' <<<"$line")
  read -r cpu mib < <(timed "$out.time")
  row kestrova "$rate" "$cpu" "${played:-0}" "$mib" "${first:-?}" \
    "not reported (shown $shown of $(( ${played:-0} * 30 )) media frames; area $(sed -n 's/.*area=//p' <<<"$line"))"
  awk -v c="$cpu" -v u="${setup:-0}" -v s="${played:-0}" -v o="${open:-?}" 'BEGIN {
    printf "%-9s %6s %14.3f %10s %9s %15s  %s\n", "", "", (s > 0 ? (c - u) / s : 0), "", "", o,
      "(bench scaffolding left out: CPU after openItem, time openItem -> first frame)" }'
}

run_mpv() {
  local rate=$1 out=$work/m-$1
  /usr/bin/time -v -o "$out.time" mpv --no-config --vo=x11 --hwdec=no --audio-device=pulse \
    --geometry=1280x720+0+0 --autofit=1280x720 --speed="$rate" --length="$seconds" \
    --msg-time --msg-level=all=v \
    --term-status-msg='STAT drop=${frame-drop-count} decdrop=${decoder-frame-drop-count}' \
    "$media" >"$out.out" 2>"$out.err"
  local first stat
  first=$(sed -n 's/^\[ *\([0-9.]*\)\] .*first video frame after restart shown.*/\1/p' "$out.out" | head -1)
  [ -n "$first" ] && first=$(awk -v t="$first" 'BEGIN {printf "%.0f", t * 1000}')
  stat=$(grep -ao 'STAT drop=[0-9]* decdrop=[0-9]*' "$out.err" | tail -1)
  read -r cpu mib < <(timed "$out.time")
  row mpv "$rate" "$cpu" "$seconds" "$mib" "${first:-?}" \
    "$(sed 's/STAT drop=\([0-9]*\) decdrop=\([0-9]*\)/\1 (vo), \2 (decoder)/' <<<"$stat")"
}

run_ffplay() {
  local rate=$1 out=$work/f-$1 title=kvcmp-ffplay-$$
  local t0 t1; t0=$(date +%s%N)
  SDL_AUDIODRIVER=pulseaudio SDL_RENDER_DRIVER=software \
    /usr/bin/time -v -o "$out.time" ffplay -hide_banner -stats -autoexit -x 1280 -y 720 -left 0 -top 0 \
    -window_title "$title" -t "$seconds" -vf "setpts=PTS/$rate" -af "atempo=$rate" \
    "$media" >"$out.out" 2>"$out.err" &
  local pid=$!
  # ffplay shows its window with the first picture: watch for it.
  while kill -0 "$pid" 2>/dev/null && ! xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
    sleep "$poll"
  done
  t1=$(date +%s%N)
  wait "$pid"
  local dropped
  dropped=$(tr '\r' '\n' <"$out.err" | grep -o 'fd= *[0-9]*' | tail -1 | tr -dc '0-9')
  read -r cpu mib < <(timed "$out.time")
  row ffplay "$rate" "$cpu" "$seconds" "$mib" "~$(( (t1 - t0) / 1000000 ))" "${dropped:-?} (fd)"
}

echo "file: $media, $seconds media seconds per run, 1280x720 picture, Xvfb $DISPLAY, PulseAudio null sink"
printf "%-9s %6s %14s %10s %9s %15s  %s\n" player rate "CPU s/media s" "media s" "peak MiB" "first frame ms" "dropped frames"
for rate in $rates; do
  run_kestrova "$rate"
  run_mpv "$rate"
  run_ffplay "$rate"
done
echo "logs: $work"
