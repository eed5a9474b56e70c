#!/usr/bin/env bash
# Builds the Debian package quorel_<version>_<arch>.deb with CPack and prints its path on the last line.
#   scripts/pacote.sh [BUILD_DIR]     default build/ (configured and built here when needed)
# The package holds what `cmake --install` lays out under /usr; tests and benchmarks are never installed,
# so the test build folder serves as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build}
scripts/install-deps.sh >&2
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$dir" -j "$(nproc)" >&2
rm -f "$dir"/quorel_*.deb
(cd "$dir" && cpack -G DEB >&2)
ls "$(cd "$dir" && pwd)"/quorel_*.deb
