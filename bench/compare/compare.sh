#!/usr/bin/env bash
# Plays the generated 60-second 1080p30 H.264/AAC file at 1.0x and 2.0x in the
# whole program (compare_app), in mpv (--vo=x11) and in ffplay, each in a
# 1280x720 picture with sound to the PulseAudio null sink, and prints one table:
# CPU seconds per media second and peak RSS (from /usr/bin/time -v, whole
# process tree), time from process start to the first frame, dropped frames as
# each player reports them. The program starts as a user's would: on a data
# folder where the course was opened before and the file is downloaded, with
# the local course service running as a process of its own.
#   bench/compare/compare.sh [media-seconds] [build-folder] [runs]
# With several runs each player plays in turn once per run, and a last table
# gives the median of every figure (the range of CPU per media second beside it).
# Starts Xvfb + PulseAudio + D-Bus itself (scripts/services.sh) unless DISPLAY
# and PULSE_SERVER are already set. Installs mpv when it is missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-30}
build=${2:-$root/build-compare}
runs=${3:-1}
app=$build/bench/compare/compare_app
server=$build/kestrova-devserver
# Poll step of the ffplay window watch (its first-frame time is only as fine as this).
poll=0.01
rates="1.0 2.0"
work=$(mktemp -d /tmp/kv-compare.XXXXXX)

[ -x "$app" ] && [ -x "$server" ] || {
  echo "build first: ninja -C $build compare_app kestrova-devserver" >&2; exit 1; }
command -v mpv >/dev/null || apt-get install -y --no-install-recommends mpv >/dev/null || exit 1
command -v ffplay >/dev/null || { echo "ffplay is missing" >&2; exit 1; }

own_services=
if [ -z "${DISPLAY:-}" ] || [ -z "${PULSE_SERVER:-}" ]; then
  own_services=$work/svc
  source "$root/scripts/services.sh" start "$own_services"
fi
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "$own_services" ] && source "$root/scripts/services.sh" stop "$own_services"
}
trap cleanup EXIT

media=$("$app" --media) || exit 1

# The program's own folders, the course prepared once, the service beside it.
home=$work/home
mkdir -p "$home"/{data,config,cache,documents}
echo "XDG_DOCUMENTS_DIR=\"$home/documents\"" >"$home/config/user-dirs.dirs"
kv_env=(env XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
        KV_CONTENT="$work/content")
"${kv_env[@]}" "$app" --prepare "$media" >"$work/prepare.log" 2>&1 || { cat "$work/prepare.log" >&2; exit 1; }
"$server" --root "$work/content" --certs "$work/content/certs" \
  --hosts-ini "$home/data/Kestrova/hosts.ini" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  grep -q listening "$work/server.log" && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
  sleep 0.1
done

# Prints "<cpu seconds> <peak MiB>" from a /usr/bin/time -v report.
timed() {
  awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} /Maximum resident/ {m=$2}
              END {printf "%.2f %.0f", u + s, m / 1024}' "$1"
}

row() {   # player rate cpu-seconds media-seconds peak-MiB first-ms dropped
  awk -v p="$1" -v r="$2" -v c="$3" -v s="$4" -v m="$5" -v f="$6" -v d="$7" 'BEGIN {
    printf "%-9s %5sx %14.3f %10s %9s %15s  %s\n", p, r, (s > 0 ? c / s : 0), s, m, f, d }'
  awk -v p="$1" -v r="$2" -v c="$3" -v s="$4" -v m="$5" -v f="${6#\~}" 'BEGIN {
    printf "%s %s %.4f %s %s\n", p, r, (s > 0 ? c / s : 0), m, f }' >>"$work/results"
}

# Medians per player and rate over the runs.
medians() {
  sort -k1,1 -k2,2 "$work/results" | awk '
    function median(list,   n, v, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j] + 0 < v[j - 1] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    function range(list,   n, v, i, lo, hi) {
      n = split(list, v, " "); lo = hi = v[1]
      for (i = 2; i <= n; i++) { if (v[i] + 0 < lo + 0) lo = v[i]; if (v[i] + 0 > hi + 0) hi = v[i] }
      return sprintf("%.3f-%.3f", lo, hi)
    }
    { k = $1 " " $2; if (!(k in cpu)) order[++n] = k
      cpu[k] = cpu[k] " " $3; mib[k] = mib[k] " " $4; if ($5 != "?") first[k] = first[k] " " $5; runs[k]++ }
    END {
      printf "%-9s %6s %14s %12s %9s %15s  %s\n", "player", "rate", "CPU s/media s", "CPU range", "peak MiB", "first frame ms", "runs"
      for (i = 1; i <= n; i++) { k = order[i]; split(k, pr, " ")
        printf "%-9s %5sx %14.3f %12s %9.0f %15s  %d\n", pr[1], pr[2], median(cpu[k]), range(cpu[k]), median(mib[k]),
          (first[k] == "" ? "?" : sprintf("%.0f", median(first[k]))), runs[k] }
    }'
}

run_kestrova() {
  local rate=$1 out=$work/k-$1-$run
  "${kv_env[@]}" /usr/bin/time -v -o "$out.time" "$app" "$rate" "$seconds" >"$out.out" 2>"$out.err"
  local line; line=$(grep first_frame_ms "$out.out")
  field() { sed -n "s/.*\b$1=\([0-9x]*\).*/\1/p" <<<"$line"; }
  local played; played=$(field media_s)
  read -r cpu mib < <(timed "$out.time")
  row kestrova "$rate" "$cpu" "${played:-0}" "$mib" "$(field first_frame_ms)" \
    "not reported (shown $(field shown) of $(( ${played:-0} * 30 )) media frames; area $(field area))"
  echo "          start: window built $(field window_ms) ms, course shown $(field course_ms) ms, openItem to first frame $(field open_ms) ms"
}

run_mpv() {
  local rate=$1 out=$work/m-$1-$run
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
  local rate=$1 out=$work/f-$1-$run title=kvcmp-ffplay-$$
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
for run in $(seq "$runs"); do
  for rate in $rates; do
    run_kestrova "$rate"
    run_mpv "$rate"
    run_ffplay "$rate"
  done
done
if [ "$runs" -gt 1 ]; then
  echo
  echo "medians of $runs runs:"
  medians
fi
echo "logs: $work"
