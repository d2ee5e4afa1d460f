#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo tools need.
# Idempotent: returns at once when everything is present. Uses sudo only when not root.
set -euo pipefail

packages=(
  # build tools
  cmake ninja-build ccache mold pkg-config g++ bison flex clang-14 libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libmimalloc-dev libcereal-dev libglm-dev
  # window, rendering, fonts
  libsdl2-dev libx11-dev libxtst-dev libxfixes-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libfreetype-dev fonts-dejavu-core
  # images
  libpng-dev libjpeg-dev zlib1g-dev libstb-dev
  # sound, movies, network
  libopenal-dev libsndfile1-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libenet-dev
  # making test media
  ffmpeg sox xvfb
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
