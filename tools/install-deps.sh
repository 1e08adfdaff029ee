#!/usr/bin/env bash
# Installs the Debian 12 packages the shell needs to build, run and be tested.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config python3 brotli dpkg-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libboost-url1.81-dev
  libcurl4-openssl-dev libsecret-1-dev libicu-dev libbrotli-dev libssl-dev
  # running without a display, and what the offline page draws with
  xvfb xauth x11-utils imagemagick fonts-dejavu-core fonts-noto-color-emoji
  # speech output at run time: the dispatcher and its voice (only a recommendation of it, so
  # --no-install-recommends below would leave it out and every speech silent)
  speech-dispatcher speech-dispatcher-espeak-ng
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  gnome-keyring libsecret-tools dbus dbus-x11 openbox openssl ca-certificates
  binutils-mingw-w64-x86-64 desktop-file-utils appstream nodejs
  lintian
  clang libclang-rt-14-dev util-linux iproute2
  # speech heard through a sound server of the test's own: a null sink recorded and measured
  pulseaudio pulseaudio-utils sox
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
