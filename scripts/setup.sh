#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kestrova needs.
# Idempotent: packages already present are skipped by apt.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build ccache git lld
  qtbase5-dev qtbase5-dev-tools qtmultimedia5-dev libqt5multimedia5-plugins
  libqt5svg5-dev libqt5sql5-sqlite libqt5opengl5-dev qttools5-dev qttools5-dev-tools
  qtbase5-private-dev libqt5x11extras5-dev
  libavformat-dev libavcodec-dev libavfilter-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libgl1-mesa-dri libgl-dev
  xvfb xauth x11-utils x11-xkb-utils xdotool imagemagick libx11-dev libxtst-dev pulseaudio pulseaudio-utils dbus dbus-bin dbus-x11
  libnss-myhostname openssl ca-certificates curl
  fontconfig fonts-dejavu-core fonts-noto-core fonts-roboto-unhinted python3-fonttools
  qt5-image-formats-plugins
  desktop-file-utils appstream xdg-utils libfile-mimeinfo-perl shared-mime-info
  clang-14 libclang-rt-14-dev
)

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi

# dlN.localhost names resolve to loopback through nss-myhostname.
if ! grep -qE '^hosts:.*myhostname' /etc/nsswitch.conf 2>/dev/null; then
  if [ -w /etc/nsswitch.conf ] || [ -n "$SUDO" ]; then
    $SUDO sed -i -E 's/^(hosts:[[:space:]]+files)(.*)$/\1 myhostname\2/' /etc/nsswitch.conf || true
  fi
fi
