#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs that are missing.
#   scripts/deps.sh run    what building and running the program needs
#   scripts/deps.sh test   that plus what the tests need (servers, fuzzing, tools)
set -euo pipefail
what=${1:-run}

build_pkgs=(cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev
  libgtest-dev libbenchmark-dev
  festival festvox-us-slt-hts sox libsox-fmt-base fluidsynth musescore-general-soundfont-small
  fonts-liberation fonts-dejavu-core)
test_pkgs=(clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick
  pulseaudio pulseaudio-utils
  cups cups-client printer-driver-cups-pdf poppler-utils
  python3 pocketsphinx pocketsphinx-en-us)

pkgs=("${build_pkgs[@]}")
[ "$what" = test ] && pkgs+=("${test_pkgs[@]}")
# npm for the picture set, unless a Node.js installation already provides it.
command -v npm >/dev/null 2>&1 || pkgs+=(npm)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
