#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs that are missing.
#   scripts/deps.sh run    what building and running the program needs
#   scripts/deps.sh test   that plus what the tests need (servers, fuzzing, tools)
set -euo pipefail
what=${1:-run}

build_pkgs=(cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev libpulse-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev
  libgtest-dev libbenchmark-dev
  festival festvox-us-slt-hts sox libsox-fmt-base fluidsynth musescore-general-soundfont-small
  fonts-liberation fonts-dejavu-core)
test_pkgs=(clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick
  pulseaudio pulseaudio-utils
  cups cups-client printer-driver-cups-pdf poppler-utils
  desktop-file-utils appstream
  python3 pocketsphinx pocketsphinx-en-us)

pkgs=("${build_pkgs[@]}")
[ "$what" = test ] && pkgs+=("${test_pkgs[@]}")
# npm for the picture set, unless a Node.js installation already provides it.
command -v npm >/dev/null 2>&1 || pkgs+=(npm)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${pkgs[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
export DEBIAN_FRONTEND=noninteractive

# The user units the desktop starts at login, as links under /etc/systemd/user.
user_units() {
  [ -d /etc/systemd/user ] || return 0
  find /etc/systemd/user -mindepth 2 -type l \( -name '*.service' -o -name '*.socket' \) -printf '%f\n' | sort -u
}
units_before=$(user_units)

$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

# Installing must not change what the desktop runs: the tests start their own
# servers by hand on private sockets, so a user unit a package enabled just now
# (PulseAudio's, which would compete with PipeWire's PulseAudio server; the
# synthesiser's) is disabled again. Only where the desktop has no PipeWire
# sound server is PulseAudio left enabled, as Debian installs it, to be the
# desktop's sound server.
for unit in $(comm -13 <(printf '%s\n' "$units_before") <(user_units)); do
  case $unit in
    pulseaudio.*) installed pipewire-pulse || continue ;;
  esac
  echo "Leaving the user unit $unit disabled"
  $sudo systemctl --global disable "$unit" >/dev/null 2>&1 || true
done
