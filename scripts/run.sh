#!/usr/bin/env bash
# Sets up, builds and starts Kestrova on a throwaway data folder (never the
# user's own). With no display at hand it starts its own Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

demo="${KV_DEMO_DIR:-$root/.demo}"
mkdir -p "$demo/data" "$demo/documents" "$demo/config"
# Qt reads the documents folder from user-dirs.dirs in XDG_CONFIG_HOME.
echo "XDG_DOCUMENTS_DIR=\"$demo/documents\"" > "$demo/config/user-dirs.dirs"
export XDG_DATA_HOME="$demo/data" XDG_CONFIG_HOME="$demo/config"
if [ -z "${DISPLAY:-}" ]; then
  source "$root/scripts/services.sh"
  trap 'kv_services_stop "$demo/services"' EXIT
  kv_services_start "$demo/services"
  echo "run: no display; started Xvfb on $DISPLAY"
fi
"${KV_BUILD_DIR:-$root/build}/kestrova" "$@"
