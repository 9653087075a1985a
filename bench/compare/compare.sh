#!/usr/bin/env bash
# Plays the generated 60-second 1080p30 H.264/AAC file in the shipped program
# (kestrova), in mpv (--vo=x11) and in ffplay, each in a 1280x720 picture with
# sound to the PulseAudio null sink, and prints one table. Every player is
# measured the same way from the outside, by playrun:
# - first frame: from the player's fork to the first lit pixel in the lower
#   band of its picture area on the X server (our program is driven there as a
#   user would: its window sized, the course clicked, the item row clicked; the
#   click times are printed too);
# - CPU seconds (user + system, whole run including start-up) per media second
#   actually played: ours from the resume position the program stores when its
#   window is closed, mpv from its own playback time, ffplay the -t length it
#   was given (it ends when that much input has been shown);
# - peak resident memory summed over the player's process tree;
# - the exit status: a run that exits non-zero, shows no picture or plays less
#   than MIN_PLAYED of the asked length is left out of the medians and counted;
# - the pace: media seconds played per second of picture, divided by the rate
#   (1.00: kept up; below: fell behind, as a starved player does on a loaded
#   machine). mpv and ffplay play the asked length however long it takes; ours
#   is closed after the asked length's time at that rate, so a pace below
#   MIN_PLAYED shows as a failed run there.
# Our program starts as a user's would: on a data folder where the course was
# opened before and the file is downloaded, with the local course service
# running as a process of its own. At 2.0x our engine drops every other frame
# before scaling, by design, while mpv and ffplay scale and show all 60 frames
# per second; the "step 2" rows give mpv and ffplay the same rule (framestep=2).
# Our dropped frames come from a separate run of compare_app (the same window
# and engine, in a benchmark binary that counts pictures); it is not part of the
# CPU and memory figures.
#   bench/compare/compare.sh [media-seconds] [build-folder] [runs]
# Each player first plays once unmeasured (warm-up); then every run plays each
# row once, the order of the players rotating from run to run. With several runs
# a last table gives the median of every figure over the runs that did not fail.
# KV_PLAYERS="kestrova mpv" plays only the players named (default: all three);
# KV_RATES="1.0" plays only those rates (default: 1.0 and 2.0, and the step-2 rows);
# KV_COUNT=0 leaves out the count of our pictures (start-up figures alone:
#   KV_PLAYERS=kestrova KV_RATES=1.0 KV_COUNT=0 compare.sh 3 build 5);
# KV_MEMORY_DETAIL=1 prints, for every measured run, where the player's resident
# memory went at its peak (memory_detail.py, reading /proc/<pid>/smaps);
# KV_KESTROVA=<program> starts that instead of the built kestrova (a wrapper
# that runs it under heaptrack, for instance).
# Starts Xvfb (1920x1080, room for the 1280x720 picture beside the side panel)
# + PulseAudio + D-Bus itself (scripts/services.sh) unless DISPLAY and
# PULSE_SERVER are already set. Installs mpv when it is missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-30}
build=${2:-$root/build-compare}
runs=${3:-1}
app=$build/bench/compare/compare_app
playrun=$build/bench/compare/playrun
kestrova=${KV_KESTROVA:-$build/kestrova}
server=$build/kestrova-devserver
# Seconds a warm-up run plays.
warmup=5
# A run that played less than this share of the asked media seconds failed.
MIN_PLAYED=0.9
# The picture areas (x,y,w,h): the lower band of a 1280x720 picture (below our
# player's logo and above its control bar, which are not part of the picture).
# Our player area starts inside the window's 1-pixel frame.
# KV_AREA=1920x1080 measures a full-screen-sized picture instead (on a larger Xvfb screen).
area=${KV_AREA:-1280x720}
aw=${area%x*}
ah=${area#*x}
band_ours=1,$((ah * 65 / 100 + 1)),$aw,$((ah / 4))
band_other=0,$((ah * 65 / 100)),$aw,$((ah / 4))
# Our window: the player area, the 350-pixel side panel, 1-pixel frame and gap.
size_ours=$((aw + 353)),$((ah + 2))
# The clicks that open the item: "<watched x,y>,<click x,y>". The course row of
# the library and then the video icon of the item row must be lit before each.
clicks_ours=(--click $((aw + 40)),86,$((aw + 60)),86 --click $((aw + 330)),78,$((aw + 50)),77)
screen=1920x1080x24
[ "$area" = 1280x720 ] || screen=$((aw + 400))x$((ah + 120))x24
work=$(mktemp -d /tmp/kv-compare.XXXXXX)

for f in "$app" "$playrun" "$kestrova" "$server"; do
  [ -x "$f" ] || { echo "build first: ninja -C $build kestrova kestrova-devserver compare_app playrun" >&2; exit 1; }
done
command -v mpv >/dev/null || apt-get install -y --no-install-recommends mpv >/dev/null || exit 1
command -v ffplay >/dev/null || { echo "ffplay is missing" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is missing" >&2; exit 1; }

own_services=
if [ -z "${DISPLAY:-}" ] || [ -z "${PULSE_SERVER:-}" ]; then
  own_services=$work/svc
  KV_XVFB_SCREEN=$screen source "$root/scripts/services.sh" start "$own_services"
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
db=$home/data/Kestrova/kv5.db
"${kv_env[@]}" "$app" --prepare "$media" >"$work/prepare.log" 2>&1 || { cat "$work/prepare.log" >&2; exit 1; }
"$server" --root "$work/content" --certs "$work/content/certs" \
  --hosts-ini "$home/data/Kestrova/hosts.ini" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  grep -q listening "$work/server.log" && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
  sleep 0.1
done

# Our program's stored settings and resume positions (the same database it reads).
sql() { python3 -c 'import sqlite3, sys
c = sqlite3.connect(sys.argv[1]); r = c.execute(sys.argv[2]).fetchall(); c.commit()
print(r[0][0] if r else "")' "$db" "$1"; }

# detail <executable> <log>: with KV_MEMORY_DETAIL set, where the next run of
# that executable keeps its memory at its peak, written to the log (background).
detail_pid=
detail() {
  detail_pid=
  [ "${KV_MEMORY_DETAIL:-0}" != 0 ] || return 0
  python3 "$here/memory_detail.py" "$1" $((seconds * 3 + 120)) >"$2" 2>&1 &
  detail_pid=$!
  sleep 0.3   # the interpreter's own start is over before the player's begins
}
# detail_print <label> <log>: waits for the sampler and prints its breakdown.
detail_print() {
  [ -n "$detail_pid" ] || return 0
  wait "$detail_pid"
  echo "               memory at the peak ($1):"
  sed 's/^/                 /' "$2"
}

# field <name> <line>: the value of name=value in a playrun line.
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }

# row <label> <rate> <playrun line> <played media s> <asked media s> <dropped text> [picture s]
row() {
  local label=$1 rate=$2 line=$3 played=$4 asked=$5 dropped=$6 shown=${7:-}
  [ -n "$shown" ] || shown=$(field shown_s "$line")
  local cpu first mib code status=ok
  cpu=$(field cpu_s "$line"); first=$(field first_ms "$line"); mib=$(field peak_mib "$line"); code=$(field exit "$line")
  if [ -z "$line" ]; then status="failed (no measure)"
  elif [ "$code" != 0 ]; then status="failed (exit $code)"
  elif [ "${first:--1}" -lt 0 ]; then status="failed (no picture)"
  elif ! awk -v p="${played:-0}" -v a="$asked" -v m="$MIN_PLAYED" 'BEGIN { exit !(p >= a * m) }'; then
    status="failed (played ${played:-?} of $asked s)"
  fi
  awk -v l="$label" -v r="$rate" -v c="${cpu:-0}" -v s="${played:-0}" -v m="${mib:-0}" -v f="${first:--1}" \
      -v st="$status" -v d="$dropped" -v w="${shown:-0}" 'BEGIN {
    printf "%-14s %5sx %14s %8.1f %5s %9.0f %15s  %s\n", l, r, (s > 0 ? sprintf("%.3f", c / s) : "-"), s,
      (w > 0 ? sprintf("%.2f", s / (r * w)) : "-"), m, (f >= 0 ? f : "-"), (st == "ok" ? d : st) }'
  if [ "$status" = ok ]; then
    awk -v l="$label" -v r="$rate" -v c="$cpu" -v s="$played" -v m="$mib" -v f="$first" \
      'BEGIN { printf "%s %s %.4f %s %s\n", l, r, c / s, m, f }' >>"$work/results"
  else
    echo "$label $rate" >>"$work/failed"
  fi
}

# Medians per row over the runs that did not fail.
medians() {
  touch "$work/results" "$work/failed"
  awk 'FILENAME == ARGV[1] { failed[$1 " " $2]++; next }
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
      cpu[k] = cpu[k] " " $3; mib[k] = mib[k] " " $4; first[k] = first[k] " " $5; runs[k]++ }
    END {
      printf "%-14s %6s %14s %12s %9s %15s  %s\n", "player", "rate", "CPU s/media s", "CPU range", "peak MiB", "first frame ms", "runs (failed)"
      for (i = 1; i <= n; i++) { k = order[i]; split(k, pr, " ")
        printf "%-14s %5sx %14.3f %12s %9.0f %15.0f  %d (%d)\n", pr[1], pr[2], median(cpu[k]), range(cpu[k]),
          median(mib[k]), median(first[k]), runs[k], failed[k] + 0 }
      for (k in failed) if (!(k in cpu)) printf "%-22s every run failed (%d)\n", k, failed[k]
    }' "$work/failed" <(sort -s -k1,1 -k2,2 "$work/results")
}

# run_kestrova <rate> <media seconds> [warm]
run_kestrova() {
  local rate=$1 secs=$2 out=$work/k-$1-${3:-$run}
  local step; step=$(awk -v r="$rate" 'BEGIN { printf "%d", r * 10 - 5 + 0.5 }')
  sql "REPLACE INTO configs (key, val) VALUES ('prate', CAST('$step' AS BLOB))" >/dev/null
  sql "DELETE FROM metas WHERE key = 0" >/dev/null
  # A second of picture more than the asked length needs: the stored position is in whole seconds.
  local close; close=$(awk -v s="$secs" -v r="$rate" 'BEGIN { printf "%.2f", s / r + 1.0 }')
  [ -z "${3:-}" ] && detail "$kestrova" "$out.mem"
  "${kv_env[@]}" "$playrun" --area "$band_ours" --size "$size_ours" "${clicks_ours[@]}" \
    --close-after "$close" --timeout $((secs + 120)) -- "$kestrova" >"$out.out" 2>"$out.err"
  [ -n "${3:-}" ] && return
  local line played
  line=$(grep '^first_ms=' "$out.out")
  played=$(sql "SELECT num FROM metas WHERE key = 0")
  row kestrova "$rate" "$line" "$played" "$secs" "see the picture count below" "$close"
  local clicks cpu gui; clicks=$(field clicks_ms "$line"); cpu=$(field clicks_cpu_ms "$line"); gui=$(field clicks_main_cpu_ms "$line")
  echo "               start: window shown at $(field window_ms "$line") ms; item row clicked at ${clicks##*,} ms (course at ${clicks%%,*} ms; CPU by then ${cpu%%,*} ms, ${gui%%,*} ms of it the GUI thread's); first picture $(( $(field first_ms "$line") - ${clicks##*,} )) ms after the click"
  detail_print "kestrova ${rate}x" "$out.mem"
}

# run_mpv <rate> <media seconds> <step> [warm]
run_mpv() {
  local rate=$1 secs=$2 step=$3 out=$work/m-$1-$3-${4:-$run}
  local vf=(); [ "$step" -gt 1 ] && vf=(--vf="lavfi=[framestep=$step]")
  [ -z "${4:-}" ] && detail mpv "$out.mem"
  "$playrun" --area "$band_other" --timeout $((secs + 120)) -- \
    mpv --no-config --vo=x11 --hwdec=no --audio-device=pulse \
    --geometry=${aw}x${ah}+0+0 --autofit=${aw}x${ah} --speed="$rate" --length="$secs" "${vf[@]}" \
    --term-status-msg='STAT drop=${frame-drop-count} decdrop=${decoder-frame-drop-count} pos=${=playback-time}' \
    "$media" >"$out.out" 2>"$out.err"
  [ -n "${4:-}" ] && return
  local stat label=mpv
  [ "$step" -gt 1 ] && label=mpv-step$step
  stat=$(tr '\r' '\n' <"$out.err" | grep -ao 'STAT drop=[0-9]* decdrop=[0-9]* pos=[0-9.]*' | tail -1)
  row "$label" "$rate" "$(grep '^first_ms=' "$out.out")" "$(field pos "$stat")" "$secs" \
    "$(field drop "$stat") (vo), $(field decdrop "$stat") (decoder)"
  detail_print "$label ${rate}x" "$out.mem"
}

# run_ffplay <rate> <media seconds> <step> [warm]
run_ffplay() {
  local rate=$1 secs=$2 step=$3 out=$work/f-$1-$3-${4:-$run}
  local vf="setpts=PTS/$rate"; [ "$step" -gt 1 ] && vf="framestep=$step,$vf"
  SDL_AUDIODRIVER=pulseaudio SDL_RENDER_DRIVER=software \
    "$playrun" --area "$band_other" --timeout $((secs + 120)) -- \
    ffplay -hide_banner -stats -autoexit -x "$aw" -y "$ah" -left 0 -top 0 \
    -t "$secs" -vf "$vf" -af "atempo=$rate" "$media" >"$out.out" 2>"$out.err"
  [ -n "${4:-}" ] && return
  local clock dropped label=ffplay
  [ "$step" -gt 1 ] && label=ffplay-step$step
  # ffplay reads -t media seconds of its input and, with -autoexit, ends when they
  # are shown: that is its played length. Its last status line ("<clock> A-V: ...
  # fd= <late drops>") gives the drops; the clock (master clock after the filters)
  # is printed beside them.
  clock=$(tr '\r' '\n' <"$out.err" | grep -o '^ *[0-9.]* [AM]-[AV]' | tail -1 | tr -dc '0-9.')
  dropped=$(tr '\r' '\n' <"$out.err" | grep -o 'fd= *[0-9]*' | tail -1 | tr -dc '0-9')
  row "$label" "$rate" "$(grep '^first_ms=' "$out.out")" "$secs" "$secs" "${dropped:-?} (fd), clock ${clock:-?} s"
}

# One row of the table: player rate step.
play() {
  case $1 in
    kestrova) run_kestrova "$2" "$seconds" ;;
    mpv) run_mpv "$2" "$seconds" "$3" ;;
    ffplay) run_ffplay "$2" "$seconds" "$3" ;;
  esac
}

echo "file: $media, $seconds media seconds per run, $area picture, Xvfb $DISPLAY, PulseAudio null sink"
echo "load before the runs: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "warm-up (unmeasured): each player plays $warmup s once"
read -ra players <<<"${KV_PLAYERS:-kestrova mpv ffplay}"
read -ra rates <<<"${KV_RATES:-1.0 2.0}"
for p in "${players[@]}"; do
  case $p in
    kestrova) run_kestrova 1.0 "$warmup" warm ;;
    mpv) run_mpv 1.0 "$warmup" 1 warm ;;
    ffplay) run_ffplay 1.0 "$warmup" 1 warm ;;
  esac
done
printf "%-14s %6s %14s %8s %5s %9s %15s  %s\n" player rate "CPU s/media s" "media s" pace "peak MiB" "first frame ms" "dropped frames"
for run in $(seq "$runs"); do
  # The order of the players turns by one each run.
  turn=$(( (run - 1) % ${#players[@]} ))
  order=("${players[@]:$turn}" "${players[@]:0:$turn}")
  for rate in "${rates[@]}"; do
    for p in "${order[@]}"; do play "$p" "$rate" 1; done
  done
  # Like for like at 2.0x: mpv and ffplay show every other frame, as our rate rule does.
  if [[ " ${rates[*]} " == *" 2.0 "* ]]; then
    for p in "${order[@]}"; do [ "$p" != kestrova ] && play "$p" 2.0 2; done
  fi
done
if [ "$runs" -gt 1 ]; then
  echo
  echo "medians of $runs runs (failed runs left out and counted):"
  medians
fi

# Our pictures, counted inside the program (benchmark binary, not part of the figures above).
[ "${KV_COUNT:-1}" = 0 ] && rates=()
[[ " ${players[*]} " == *" kestrova "* ]] || rates=()
[ ${#rates[@]} -gt 0 ] && echo && echo "our pictures (compare_app, the same window and engine; $seconds media seconds):"
for rate in "${rates[@]}"; do
  out=$work/count-$rate
  if "${kv_env[@]}" "$app" "$rate" "$seconds" >"$out.out" 2>"$out.err"; then
    echo "  ${rate}x: $(grep '^pictures' "$out.out")"
  else
    echo "  ${rate}x: failed (exit $?; $out.err)"
  fi
done
echo "load after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "logs: $work"
