#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs that are missing.
#   scripts/deps.sh run    what building and running the program needs
#   scripts/deps.sh test   that plus what the tests need (servers, fuzzing, tools)
# It never removes a package: before installing it asks apt for its plan and
# stops, naming them, when that plan would remove any.
set -euo pipefail
what=${1:-run}

build_pkgs=(cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev libpulse-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev libcups2-dev
  libgtest-dev libbenchmark-dev
  festival festvox-us-slt-hts sox libsox-fmt-base fluidsynth musescore-general-soundfont-small
  fonts-liberation fonts-dejavu-core)
# file and dpkg-dev: cpack's .deb generator finds the package's libraries with them.
test_pkgs=(clang libclang-rt-14-dev clang-format
  xvfb xauth xdotool x11-utils imagemagick openbox weston xwayland qt6-wayland
  pulseaudio-utils
  cups cups-client cups-filters poppler-utils
  desktop-file-utils appstream file dpkg-dev
  python3 pocketsphinx pocketsphinx-en-us)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# The tests' private sound server is of the kind the desktop has: where
# PipeWire answers the PulseAudio protocol (pipewire-pulse, as on Debian's
# default desktop) a PipeWire of the tests' own, else a PulseAudio (which
# conflicts with PipeWire's ALSA and desktop packages).
sound_pkgs() {
  if installed pulseaudio || ! installed pipewire-pulse; then
    echo pulseaudio
  else
    echo pipewire pipewire-pulse wireplumber dbus
  fi
}

pkgs=("${build_pkgs[@]}")
if [ "$what" = test ]; then
  pkgs+=("${test_pkgs[@]}")
  read -r -a sound <<<"$(sound_pkgs)"
  pkgs+=("${sound[@]}")
fi
# npm for the picture set, unless a Node.js installation already provides it.
command -v npm >/dev/null 2>&1 || pkgs+=(npm)

missing=()
for p in "${pkgs[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
# sudo resets the environment: the variable goes through env, so that debconf
# never asks on the terminal.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)

# The user units the desktop starts at login, as links under /etc/systemd/user.
user_units() {
  [ -d /etc/systemd/user ] || return 0
  find /etc/systemd/user -mindepth 2 -type l \( -name '*.service' -o -name '*.socket' \) -printf '%f\n' | sort -u
}
units_before=$(user_units)

"${apt[@]}" update -q
install=(install -y -q --no-install-recommends "${missing[@]}")
# apt's plan first: "Remv NAME ..." lines are packages it would take away.
plan=$("${apt[@]}" -s "${install[@]}") || { echo "$plan" >&2; echo "deps.sh: apt cannot install these packages" >&2; exit 1; }
removed=$(sed -n 's/^Remv \([^ ]*\).*/\1/p' <<<"$plan" | tr '\n' ' ')
if [ -n "$removed" ]; then
  echo "deps.sh: installing ${missing[*]} would remove: $removed" >&2
  echo "deps.sh: nothing was installed; this script never removes a package." >&2
  exit 1
fi
"${apt[@]}" "${install[@]}"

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
  if ! command -v systemctl >/dev/null 2>&1; then
    echo "The user unit $unit stays enabled: systemctl is missing, so it could not be disabled" \
         "(it starts at the next login; 'systemctl --global disable $unit' disables it)"
  elif "${sudo[@]}" systemctl --global disable "$unit" >/dev/null 2>&1; then
    echo "Left the user unit $unit disabled"
  else
    echo "The user unit $unit stays enabled: 'systemctl --global disable $unit' failed"
  fi
done
