#!/usr/bin/env bash
# Installs what is missing, builds Quorel and runs the offline demo: a test PKI, the local SEFAZ
# simulator on 127.0.0.1, the one-UF verification and the all-UF panorama. No internet needed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target quorel-status
exec build/bin/quorel-status --demo "$@"
