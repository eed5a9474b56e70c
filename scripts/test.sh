#!/usr/bin/env bash
# Installs what is missing, builds Quorel and runs every test.
#   scripts/test.sh            normal build in build/
#   QUOREL_SANITIZE=1 scripts/test.sh   AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

if [ "${QUOREL_SANITIZE:-0}" = "1" ]; then
  dir=build-asan
  extra=(-DQUOREL_SANITIZE=ON -DQUOREL_BUILD_BENCH=OFF)
else
  dir=build
  extra=()
fi

jobs=$(nproc)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}"
cmake --build "$dir" -j "$jobs"
# A case that fails once and passes on its second run is shown in the output and left to be fixed;
# two loopback-timing cases have failed once each on a loaded two-core machine.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2
