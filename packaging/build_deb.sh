#!/usr/bin/env bash
# Builds the Debian package as a distribution's packager does: with Debian's own compiler and linker
# flags (dpkg-buildflags, every hardening feature on), the build type "None" so that CMake adds no
# flags of its own, no -Werror, and only what the package holds (no tests, no benchmarks). The
# package, quill_<version>_amd64.deb, is left in BUILD_DIR.
# Usage: packaging/build_deb.sh BUILD_DIR [CMAKE_ARGUMENT...]
set -euo pipefail
build=$(realpath -m "$1")
shift
# From the source folder: dpkg-buildflags maps the folder it is run in out of the debugging data.
cd "$(dirname "$0")/.."

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake reads CFLAGS, CXXFLAGS and LDFLAGS from the environment, but not CPPFLAGS.
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DQUILL_WERROR=OFF -DBUILD_TESTING=OFF \
  -DQUILL_BENCH=OFF "$@"
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB)
