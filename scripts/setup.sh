#!/usr/bin/env bash
# Installs what the game needs to build and run (and, with --tests, to be tested)
# on Debian 12. Only missing packages are installed.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins
  libfluidsynth-dev timgm6mb-soundfont
  fonts-urw-base35 fonts-liberation2
  libcap2-bin
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(pulseaudio pulseaudio-utils iproute2 clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
