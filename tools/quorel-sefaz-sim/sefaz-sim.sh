#!/usr/bin/env bash
# Runs quorel-sefaz-sim in the background for scripts (benchmarks, demo).
#   sefaz-sim.sh iniciar STATEDIR [simulator options...]   starts it, prints the chosen port
#   sefaz-sim.sh parar STATEDIR                            stops it
# STATEDIR keeps pid, porta and sim.log. The binary is $QUOREL_SEFAZ_SIM, else build/bin/quorel-sefaz-sim
# of this checkout.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "uso: $0 iniciar|parar STATEDIR [opções]" >&2; exit 2; }
shift 2

case "$cmd" in
  iniciar)
    bin=${QUOREL_SEFAZ_SIM:-$(cd "$(dirname "$0")/../.." && pwd)/build/bin/quorel-sefaz-sim}
    mkdir -p "$dir"
    rm -f "$dir/porta"
    "$bin" --arquivo-porta "$dir/porta" "$@" >/dev/null 2>"$dir/sim.log" &
    echo $! >"$dir/pid"
    for _ in $(seq 200); do
      [ -s "$dir/porta" ] && { cat "$dir/porta"; exit 0; }
      kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
      sleep 0.05
    done
    echo "sefaz-sim: o simulador não subiu; veja $dir/sim.log" >&2
    cat "$dir/sim.log" >&2
    exit 1
    ;;
  parar)
    [ -f "$dir/pid" ] || exit 0
    pid=$(cat "$dir/pid")
    kill "$pid" 2>/dev/null || true
    while kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
    rm -f "$dir/pid"
    ;;
  *)
    echo "uso: $0 iniciar|parar STATEDIR [opções]" >&2
    exit 2
    ;;
esac
