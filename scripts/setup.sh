#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quill need, then configures and
# builds into build/ (and build-asan/ with QUILL_SANITIZE=ON when asked: setup.sh asan).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libgtkmm-3.0-dev libwebkit2gtk-4.1-dev libegl-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev
  xvfb xauth x11-utils x11-xkb-utils xclip xdotool imagemagick x11-xserver-utils xserver-xorg-core xserver-xorg-video-dummy
  dbus dbus-bin dbus-x11 at-spi2-core python3-pyatspi orca openssl ca-certificates python3 python3-gi libglib2.0-bin psmisc procps
  hunspell-en-us hunspell-fr bubblewrap xdg-dbus-proxy weston wl-clipboard
  librsvg2-bin desktop-file-utils appstream groff-base file lintian iproute2
  openbox
  gir1.2-gtk-3.0
  ibus ibus-gtk3 ibus-anthy
  gettext locales
  pulseaudio
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y "${missing[@]}"
fi

# The tests run the program in French too, which needs the system's French locale.
if ! locale -a 2>/dev/null | grep -qx 'fr_FR.utf8'; then
  echo "setup: generating the fr_FR.UTF-8 locale"
  localedef -i fr_FR -f UTF-8 fr_FR.UTF-8
fi

jobs=$(nproc)
# The project's own builds stop on a warning of ours; a packager's build does not (QUILL_WERROR is
# off by default).
configure_and_build() {  # dir, extra cmake args...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DQUILL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

configure_and_build build
if [ "${1:-}" = asan ]; then
  configure_and_build build-asan -DQUILL_SANITIZE=ON -DQUILL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
fi
if [ "${1:-}" = fuzz ] || [ "${2:-}" = fuzz ]; then
  configure_and_build build-fuzz -DQUILL_FUZZ=ON -DQUILL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
fi
