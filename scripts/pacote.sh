#!/usr/bin/env bash
# Builds the Debian packages quorel-status, quorel and quorel-demo (<name>_<version>_<arch>.deb) with CPack
# and prints their paths, one a line, last.
#   scripts/pacote.sh [BUILD_DIR]     default build/ (configured and built here when needed)
# The packages hold what `cmake --install` lays out under /usr (and the monitor's unit and configuration);
# tests and benchmarks are never installed, so the test build folder serves as it is: its programs carry
# the distribution's hardening flags (cmake/QuorelOptions.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build}
scripts/install-deps.sh >&2
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$dir" -j "$(nproc)" >&2
rm -f "$dir"/quorel*_*.deb
(cd "$dir" && cpack -G DEB >&2)
ls "$(cd "$dir" && pwd)"/quorel*_*.deb
