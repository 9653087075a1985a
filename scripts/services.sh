#!/usr/bin/env bash
# Starts the headless services the program and the tests use: Xvfb, a PulseAudio
# server with a null sink, and a D-Bus session bus. Source it:
#   source scripts/services.sh start <state-folder>   (exports DISPLAY etc.)
#   source scripts/services.sh stop  <state-folder>
# Only what this script started is stopped.

kv_services_start() {
  local d="$1"
  mkdir -p "$d/runtime/pulse"
  chmod 700 "$d/runtime"
  export XDG_RUNTIME_DIR="$d/runtime"

  # Xvfb on the first free display from :90 (screen size from KV_XVFB_SCREEN, default 1280x800x24).
  local n=90
  while :; do
    local lock="/tmp/.X${n}-lock"
    if [ -e "$lock" ]; then
      local pid; pid=$(tr -d ' ' < "$lock" 2>/dev/null)
      if [ -n "$pid" ] && [ -d "/proc/$pid" ] && ! grep -q ') Z ' "/proc/$pid/stat" 2>/dev/null; then
        n=$((n + 1)); continue
      fi
      rm -f "$lock" "/tmp/.X11-unix/X${n}"
    fi
    break
  done
  Xvfb ":$n" -screen 0 "${KV_XVFB_SCREEN:-1280x800x24}" -nolisten tcp -noreset >"$d/xvfb.log" 2>&1 &
  echo $! > "$d/xvfb.pid"
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

  # PulseAudio with a null sink; a recorder on its monitor keeps it ticking.
  export PULSE_RUNTIME_PATH="$d/runtime/pulse" PULSE_SERVER="unix:$d/runtime/pulse/native"
  pulseaudio --daemonize=yes --system=false --exit-idle-time=-1 --disallow-exit -n \
    --use-pid-file=yes --log-target="file:$d/pulse.log" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$d/runtime/pulse/native" \
    -L "module-null-sink sink_name=null_out sink_properties=device.description=Null-Output" \
    -L module-always-sink >/dev/null 2>&1 || true
  for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  parec --latency-msec=20 -d null_out.monitor --raw >/dev/null 2>&1 &
  echo $! > "$d/parec.pid"

  # D-Bus session bus at $XDG_RUNTIME_DIR/bus (Qt finds it there by itself).
  local pid
  pid=$(dbus-daemon --session --fork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" --print-pid=1 2>/dev/null)
  echo "$pid" > "$d/dbus.pid"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
}

kv_services_stop() {
  local d="$1"
  for f in parec xvfb dbus; do
    [ -f "$d/$f.pid" ] && kill "$(cat "$d/$f.pid")" 2>/dev/null
    rm -f "$d/$f.pid"
  done
  PULSE_RUNTIME_PATH="$d/runtime/pulse" PULSE_SERVER="unix:$d/runtime/pulse/native" pulseaudio --kill >/dev/null 2>&1 || true
}

case "${1:-}" in
  start) kv_services_start "$2" ;;
  stop) kv_services_stop "$2" ;;
esac
