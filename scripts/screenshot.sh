#!/usr/bin/env bash
# Screenshots of the real window under Xvfb, against the local SEFAZ simulator with the test PKI:
#   scripts/screenshot.sh [BUILD_DIR] [OUT_DIR]          (defaults: build, build/capturas)
# Saves 01-informacao.png (start-up box), 02-janela-inicial.png, 03-seletor.png (certificate picker),
# 04-caixa-final.png (closing box of a run for SP), 05-resultado.png (rows after the run and the
# browser settings written), 06-panorama.png (the Panorama tab after a round over the 27 UFs) and
# 07-historico.png (the Histórico tab for SP, from the capture's own history). Needs xvfb
# (scripts/install-deps.sh) and a build of quorel-capturas and quorel-sefaz-sim. Nothing leaves this
# machine: the probe and every service point at 127.0.0.1.
set -euo pipefail

raiz=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$raiz/build}" && pwd)
saida=${2:-$build/capturas}
mkdir -p "$saida"
saida=$(cd "$saida" && pwd)

cmake --build "$build" --target quorel-capturas quorel-sefaz-sim quorel_schemas >/dev/null

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorel-capturas.XXXXXX")
xvfb_pid=""
limpar() {
  QUOREL_SEFAZ_SIM="$build/bin/quorel-sefaz-sim" "$raiz/tools/quorel-sefaz-sim/sefaz-sim.sh" parar "$tmp/sim" || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap limpar EXIT

"$raiz/tools/mkpki.sh" "$tmp/pki" >"$tmp/pki.log" 2>&1
porta=$(QUOREL_SEFAZ_SIM="$build/bin/quorel-sefaz-sim" "$raiz/tools/quorel-sefaz-sim/sefaz-sim.sh" iniciar "$tmp/sim" \
  --certificado "$tmp/pki/server-chain.pem" --chave "$tmp/pki/server.key" --ca-cliente "$tmp/pki/ca-bundle.pem" \
  --limite 300 --silencioso)

# Every service address of the embedded tables pointed at the simulator.
sed -E "s#=https://[^/]+#=https://127.0.0.1:$porta#" "$raiz"/resources/Zelt{NFe,CTe,MDFe}Servicos.ini >"$tmp/servicos.ini"

# A free display number for Xvfb.
tela=99
while [ -e "/tmp/.X$tela-lock" ]; do tela=$((tela + 1)); done
Xvfb ":$tela" -screen 0 1024x768x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$tela" ] && break; sleep 0.05; done

mkdir -p "$tmp/dados" "$tmp/config"
DISPLAY=":$tela" QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$tmp/dados" XDG_CONFIG_HOME="$tmp/config" \
  XDG_RUNTIME_DIR="$tmp" QUOREL_PKCS11_MODULE="" QUOREL_PROBE_HOST="127.0.0.1:$porta" \
  QUOREL_CAPTURA_SENHA=senha123 \
  "$build/bin/quorel-capturas" --saida "$saida" --servicos "$tmp/servicos.ini" --pfx "$tmp/pki/client-aes.pfx"

echo "capturas em $saida (reproduza com: scripts/screenshot.sh $build $saida)"
