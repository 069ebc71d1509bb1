#!/usr/bin/env bash
# Installs what building and testing Gridwick needs on Debian 12 (run as root).
#   install-deps.sh build   the compiler, CMake and the libraries
#   install-deps.sh test    all of the above, plus every test tool
set -euo pipefail
what=${1:-build}

build_packages=(build-essential cmake libboost1.81-dev nlohmann-json3-dev)
test_packages=(googletest libgtest-dev libgmock-dev qqwing
  clang libclang-rt-14-dev chromium xdg-utils
  g++-mingw-w64-x86-64-posix wine wine64)

packages=("${build_packages[@]}")
[ "$what" = test ] && packages+=("${test_packages[@]}")
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
