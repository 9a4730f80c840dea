#!/usr/bin/env bash
# Installs what busaddr needs to build, run and test, from Debian's packages.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev qt6-qpa-plugins libgl-dev
  qt6-l10n-tools qt6-tools-dev
  libgtest-dev libgmock-dev
  xvfb xauth fonts-dejavu-core fonts-liberation2
  dpkg-dev file
  lintian mandoc man-db groff-base bash-completion
  clang libclang-rt-14-dev
  ser2net
)
# Extra tools for looking at the window by hand: --dev
if [[ "${1:-}" == "--dev" ]]; then
  packages+=(xdotool imagemagick x11-utils)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
# sudo starts apt-get with a clean environment: tell debconf again that nobody answers.
if [[ $(id -u) -ne 0 ]]; then sudo="sudo DEBIAN_FRONTEND=noninteractive"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
