#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the screenshots need.
# Does nothing when they are all present, so a ready machine never calls apt.
# With --fuzz it also installs clang and its sanitizer runtimes for scripts/fuzz.sh.
set -euo pipefail
packages=(cmake ninja-build g++ pkgconf libgtest-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libqcustomplot-dev nlohmann-json3-dev
  xvfb xauth imagemagick poppler-utils fonts-liberation2 fonts-dejavu-core)
[ "${1:-}" = "--fuzz" ] && packages+=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
