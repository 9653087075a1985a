#!/usr/bin/env bash
# The demo: sets up, builds, makes the demo course (once), starts the local
# course service and Kestrova on a throwaway data folder (never the user's own),
# with a hosts.ini there that points at the service. On the first run the demo
# package is imported, so the library shows the demo course. Closing Kestrova
# stops the service. With no display at hand it starts its own Xvfb.
# Extra arguments go to Kestrova (for example another package file).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

build="${KV_BUILD_DIR:-$root/build}"
demo="${KV_DEMO_DIR:-$root/.demo}"
data="$demo/data/Kestrova"          # Kestrova's data folder: kv5.db and hosts.ini
mkdir -p "$data" "$demo/documents" "$demo/config"
# Qt reads the documents folder from user-dirs.dirs in XDG_CONFIG_HOME.
echo "XDG_DOCUMENTS_DIR=\"$demo/documents\"" > "$demo/config/user-dirs.dirs"
export XDG_DATA_HOME="$demo/data" XDG_CONFIG_HOME="$demo/config"

# The demo course: package, course document, images and media (made once).
bash "$root/tools/demo/make-demo.sh" "$demo/course"

server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  if [ -n "${services:-}" ]; then kv_services_stop "$services"; fi
}
trap cleanup EXIT

# The local course service on a free port; it writes the hosts.ini (with the
# throwaway CA) into the demo data folder once it listens.
rm -f "$data/hosts.ini"
"$build/kestrova-devserver" --root "$demo/course" --certs "$demo/course/certs" \
  --hosts-ini "$data/hosts.ini" > "$demo/devserver.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 200); do
  [ -s "$data/hosts.ini" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$demo/devserver.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$data/hosts.ini" ] || { echo "run: the course service did not start" >&2; exit 1; }
echo "run: course service: $(head -n1 "$demo/devserver.log")"

if [ -z "${DISPLAY:-}" ]; then
  source "$root/scripts/services.sh"
  services="$demo/services"
  kv_services_start "$services"
  echo "run: no display; started Xvfb on $DISPLAY"
fi

# The demo package only on the first run: importing again would replace the
# package's user record (passed exams) with the one in the file.
args=("$@")
if [ ${#args[@]} -eq 0 ] && [ ! -f "$data/kv5.db" ]; then
  args=("$demo/course/demo.kvpkg")
fi
"$build/kestrova" "${args[@]}"
