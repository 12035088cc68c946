#!/usr/bin/env bash
# Installs every Debian package the engine, its plug-ins, tools and tests need.
# Run as root on a fresh Debian 12 machine.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential g++ cmake ninja-build pkg-config git ca-certificates \
  libsdl2-dev libx11-dev libxrandr-dev libxtst-dev libepoxy-dev libgl-dev libegl-dev libimgui-dev \
  libfreetype-dev libfontconfig-dev fontconfig fonts-ipafont-gothic fonts-dejavu-core \
  libcurl4-openssl-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev \
  liblua5.2-dev lua5.2 libboost1.81-dev \
  libvorbis-dev libtheora-dev libogg-dev libonig-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  clang libclang-rt-14-dev lld \
  imagemagick sox vorbis-tools xdotool openbox python3 openssl \
  libgl1-mesa-dri libegl-mesa0 mesa-utils xvfb xauth
