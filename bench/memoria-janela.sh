#!/usr/bin/env bash
# Peak memory of the window at rest: starts build/bin/quorel under Xvfb (the xcb platform, as a
# desktop runs it), leaves it idle for a few seconds (the start-up information box included), reads
# the process's peak and current resident memory (VmHWM, VmRSS), closes it; RUNS times. Prints
# min/median/max against the goal of 120 MB. Measures only: nothing here passes or fails on the figure.
#   bench/memoria-janela.sh [BUILD_DIR] [RUNS] [SECONDS_AT_REST]
# Without Xvfb it falls back to Qt's offscreen platform (says so).
set -euo pipefail

raiz=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$raiz/build}" && pwd)
rodadas=${2:-5}
repouso=${3:-4}
cmake --build "$build" --target quorel >/dev/null

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorel-memoria.XXXXXX")
xvfb_pid=""
limpar() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap limpar EXIT

plataforma=offscreen
if command -v Xvfb >/dev/null; then
  tela=99
  while [ -e "/tmp/.X$tela-lock" ]; do tela=$((tela + 1)); done
  Xvfb ":$tela" -screen 0 1024x768x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$tela" ] && break; sleep 0.05; done
  export DISPLAY=":$tela"
  plataforma=xcb
fi

picos=()
atuais=()
for i in $(seq "$rodadas"); do
  # Its own store, settings and logs, no tokens, the probe on loopback: nothing leaves the machine.
  casa="$tmp/casa$i"
  mkdir -p "$casa"
  QT_QPA_PLATFORM=$plataforma XDG_DATA_HOME="$casa" XDG_CONFIG_HOME="$casa" XDG_RUNTIME_DIR="$tmp" \
    QUOREL_PKCS11_MODULE="" QUOREL_PROBE_HOST=127.0.0.1:9 "$build/bin/quorel" >"$tmp/quorel$i.log" 2>&1 &
  pid=$!
  sleep "$repouso"
  kill -0 "$pid" 2>/dev/null || { cat "$tmp/quorel$i.log" >&2; exit 1; }
  picos+=("$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")")
  atuais+=("$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done

python3 - "$plataforma" "$repouso" "${#picos[@]}" "${picos[@]}" "${atuais[@]}" <<'PY'
import statistics, sys
plataforma, repouso, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
picos = sorted(int(x) / 1024 for x in sys.argv[4:4 + n])
atuais = sorted(int(x) / 1024 for x in sys.argv[4 + n:4 + 2 * n])
print(f"quorel em repouso ({plataforma}, {repouso} s, {n} rodadas)      mín     mediana   máx")
for nome, v in (("pico (VmHWM) MB", picos), ("atual (VmRSS) MB", atuais)):
    print(f"  {nome:<22}{v[0]:>10.1f}{statistics.median(v):>10.1f}{v[-1]:>10.1f}")
print(f"meta: pico ≤ 120 MB -> mediana {statistics.median(picos):.1f} MB "
      f"({'dentro' if statistics.median(picos) <= 120 else 'acima'} da meta)")
PY
