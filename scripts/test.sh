#!/usr/bin/env bash
# Installs what is missing, builds Quorel and runs every test.
#   scripts/test.sh                     normal build in build/
#   QUOREL_SANITIZE=1 scripts/test.sh   AddressSanitizer + UBSan build in build-asan/
#   QUOREL_TSAN=1 scripts/test.sh       ThreadSanitizer build in build-tsan/ of what makes calls at once
#                                       (ctest label concorrente); needs the simulator of build/
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
selecao=()
alvos=()
if [ "${QUOREL_SANITIZE:-0}" = "1" ]; then
  dir=build-asan
  extra=(-DQUOREL_SANITIZE=ON -DQUOREL_BUILD_BENCH=OFF)
  export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
elif [ "${QUOREL_TSAN:-0}" = "1" ]; then
  dir=build-tsan
  # The simulator is a normally built one: under ThreadSanitizer its TLS server reports races inside
  # the uninstrumented libcrypto, which say nothing about Quorel.
  sim=$PWD/build/bin/quorel-sefaz-sim
  [ -x "$sim" ] || cmake --build build -j "$jobs" --target quorel-sefaz-sim
  extra=(-DQUOREL_TSAN=ON -DQUOREL_BUILD_BENCH=OFF "-DQUOREL_SEFAZ_SIM_EXTERNO=$sim")
  alvos=(--target tst_token_concorrente tst_cli_concorrente tst_verificacao quorel-status)
  selecao=(-L concorrente)
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp"
else
  dir=build
  extra=()
fi

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}"
cmake --build "$dir" -j "$jobs" "${alvos[@]}"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 "${selecao[@]}"
