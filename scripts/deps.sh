#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Ondrisk need, when any is
# missing. Needs root (or sudo) only when something has to be installed.
#
# Usage: deps.sh [fuzz|slurm]   (fuzz: also clang and its libFuzzer runtime, for scripts/fuzz.sh;
#                               slurm: also Slurm and munge, for the tests labelled slurm; on a
#                               machine with systemd their services start, so only on request)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libgtk-3-dev libglib2.0-dev-bin libx11-dev libxrandr-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-dev libegl-mesa0
  libjpeg-dev zlib1g-dev libvorbis-dev libfftw3-dev libfreetype-dev libpng-dev
  fonts-dejavu-core fonts-freefont-ttf fonts-ferrite-core
  libgtest-dev googletest libbenchmark-dev
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick
  mandoc man-db bsdextrautils desktop-file-utils dpkg-dev lintian file
  apitrace
  parallel openssh-server openssh-client rsync
  libimgui-dev
)
# The sanitized run (scripts/sanitize.sh) builds with GCC: its ASan and UBSan runtimes.
packages+=(libasan8 libubsan1)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi
if [ "${1:-}" = slurm ]; then
  packages+=(slurmctld slurmd slurm-client munge)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
