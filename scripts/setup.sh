#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Idempotent: when every package is present it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ pkg-config git clang-format
  qt6-base-dev qt6-webengine-dev qt6-multimedia-dev libqt6opengl6-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice gstreamer1.0-tools
  gstreamer1.0-libav
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev qt6-websockets-dev
  janus iproute2
  libsqlite3-dev zlib1g-dev libmp3lame-dev libwebrtc-audio-processing-dev libminizip-dev libspdlog-dev libplist-dev qtkeychain-qt6-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang
  flatbuffers-compiler libflatbuffers-dev node-ws nodejs nginx curl iputils-ping openssl
  libnss3-tools wrk zip unzip
  xvfb fonts-dejavu-core fonts-noto-cjk dbus-daemon gnome-keyring libsecret-1-0 libglib2.0-dev python3-dbus python3-gi gir1.2-gst-plugins-bad-1.0 python3-aiohttp python3-flatbuffers
  espeak-ng sox ffmpeg lame pulseaudio pulseaudio-utils
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
