#!/usr/bin/env bash
# Checks the Debian package as a user meets it (CI runs it after the tests):
# builds kestrova_<version>_amd64.deb, installs it with apt (which pulls what it
# needs), starts the installed program from its desktop entry under a headless
# display with a fresh home (no build folder, no source tree), opens a course
# package through xdg-open, checks that the course reached the library and that
# the program loaded its engine module, then
# removes the package and checks that none of its files stay behind.
# Needs root (or sudo): it installs and removes a system package.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
SUDO=""; [ "$(id -u)" != 0 ] && SUDO="sudo"

deb="$(bash "$root/scripts/package.sh" | tail -n1)"
echo "package-check: $deb"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y --no-install-recommends "$deb" >/dev/null \
  || { $SUDO apt-get update >/dev/null; $SUDO apt-get install -y --no-install-recommends "$deb" >/dev/null; }

work="$(mktemp -d /tmp/kestrova-pkgcheck.XXXXXX)"
pid=""
source "$root/scripts/services.sh"
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  kv_services_stop "$work/services"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package-check: FAILED: $*" >&2; exit 1; }

files="$(dpkg -L kestrova)"
for f in /usr/bin/kestrova /usr/lib/kestrova/kestrova-engine.so \
         /usr/share/applications/org.kestrova.Kestrova.desktop \
         /usr/share/mime/packages/org.kestrova.Kestrova.xml \
         /usr/share/metainfo/org.kestrova.Kestrova.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/org.kestrova.Kestrova.svg \
         /usr/share/icons/hicolor/48x48/apps/org.kestrova.Kestrova.png; do
  [ -f "$f" ] || fail "$f is not installed"
done
desktop-file-validate /usr/share/applications/org.kestrova.Kestrova.desktop || fail "desktop file"
appstreamcli validate --no-net /usr/share/metainfo/org.kestrova.Kestrova.metainfo.xml >/dev/null || fail "metainfo"
default="$(xdg-mime query default application/x-kestrova-package)"
[ "$default" = org.kestrova.Kestrova.desktop ] || fail "default application for packages is '$default'"

# A fresh user: its own home, data, config and documents folders.
export HOME="$work/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$HOME/Documents"
kv_services_start "$work/services"
cd "$HOME"

# The program as the menu entry starts it (the Exec line without a file).
exec_line="$(sed -n 's/^Exec=//p' /usr/share/applications/org.kestrova.Kestrova.desktop | head -n1)"
${exec_line% %f} >"$work/first.log" 2>&1 &
pid=$!
# First run: the language dialog comes first; English is chosen by Enter.
wid=""
for _ in $(seq 1 200); do
  wid="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)"
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/first.log" >&2; fail "the installed program ended at start"; }
  sleep 0.1
done
[ -n "$wid" ] || fail "no window of the installed program"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key Return
db="$XDG_DATA_HOME/Kestrova/kv5.db"
for _ in $(seq 1 100); do [ -f "$db" ] && break; sleep 0.1; done
[ -f "$db" ] || fail "no database in the fresh home"

# A course package opened from the file manager.
lid=00112233445566778899aabb cid=ccddeeff0011223344556677
cat > "$work/course.kvpkg" <<JSON
{"lid": "$lid", "info": {"name": "Package check"}, "user": {},
 "courses": [{"_id": "$cid", "name": "Packaged course", "cdn": "0123456789abcdef0123456789abcdef"}]}
JSON
xdg-open "$work/course.kvpkg" >"$work/open.log" 2>&1 &
count=""
for _ in $(seq 1 150); do
  count="$(python3 - "$db" "$cid" <<'PY' 2>/dev/null || true
import sqlite3, sys
c = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True, timeout=1)
print(c.execute("SELECT count(*) FROM courses WHERE hex(cid) = upper(?)", (sys.argv[2],)).fetchone()[0])
PY
)"
  [ "$count" = 1 ] && break
  sleep 0.2
done
[ "$count" = 1 ] || { cat "$work/open.log" "$work/first.log" >&2; fail "the package opened with xdg-open did not reach the library"; }
echo "package-check: the package opened with xdg-open is in the library"
# The engine module loads once the window shows; the program logs when it cannot.
if grep -q 'media engine cannot be loaded' "$work/first.log"; then
  fail "the installed program cannot load its engine: $(grep 'media engine' "$work/first.log")"
fi

installed_pids() {
  local p
  for p in $(pgrep -x kestrova || true); do
    [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = /usr/bin/kestrova ] && echo "$p"
  done
}
kill -TERM $(installed_pids) 2>/dev/null || true
for _ in $(seq 1 100); do [ -z "$(installed_pids)" ] && break; sleep 0.1; done
kill -KILL $(installed_pids) 2>/dev/null || true
pid=""

$SUDO dpkg -r kestrova >/dev/null
left=""
while IFS= read -r f; do
  [ -f "$f" ] || [ -L "$f" ] && left="$left $f"
done <<<"$files"
[ -z "$left" ] || fail "files left after removal:$left"
[ "$(xdg-mime query default application/x-kestrova-package)" != org.kestrova.Kestrova.desktop ] \
  || fail "packages still open with the removed program"
echo "package-check: installed, started, opened a package, removed cleanly"
