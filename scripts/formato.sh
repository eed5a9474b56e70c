#!/usr/bin/env bash
# Checks that every tracked C++ file follows .clang-format; with --corrigir, rewrites the ones that don't.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -d '' arquivos < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc')
if [[ "${1:-}" == "--corrigir" ]]; then
  clang-format -i "${arquivos[@]}"
else
  clang-format --dry-run -Werror "${arquivos[@]}"
fi
