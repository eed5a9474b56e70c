#!/usr/bin/env bash
# One status post as a whole process (bench_post_status: the facade, the configured back end, the PFX
# opened by the product) against the curl command line posting the same envelope with the same PFX, both
# over a fresh TLS connection with the client certificate to the local SEFAZ simulator.
#   bench/transporte-vs-curl.sh [BUILD_DIR] [RUNS]        (default build, 30)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-30}
pki=$build/pki
[ -f "$pki/client-aes.pfx" ] || tools/mkpki.sh "$pki" >/dev/null
estado=$(mktemp -d)
trap 'QUOREL_SEFAZ_SIM=$build/bin/quorel-sefaz-sim tools/quorel-sefaz-sim/sefaz-sim.sh parar "$estado"; rm -rf "$estado"' EXIT
porta=$(QUOREL_SEFAZ_SIM=$build/bin/quorel-sefaz-sim tools/quorel-sefaz-sim/sefaz-sim.sh iniciar "$estado" \
  --certificado "$pki/server-chain.pem" --chave "$pki/server.key" --ca-cliente "$pki/ca-bundle.pem" \
  --limite 900 --silencioso)
url=https://127.0.0.1:$porta/ws/NFeStatusServico4.asmx
acao=http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF
envelope=bench/dados/envelope-nfe400.xml
# Neither side reads a proxy or settings of the user's.
export XDG_CONFIG_HOME=$estado
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY

python3 bench/medir-processos.py -n "$runs" \
  "$build/bin/bench_post_status $url $pki/client-aes.pfx senha123 $envelope $acao" \
  "curl -sSk --fail-with-body --cert-type P12 --cert $pki/client-aes.pfx:senha123 -H 'Content-Type: application/soap+xml; charset=utf-8; action=\"$acao\"' -H 'SOAPAction: \"$acao\"' -H Expect: --data-binary @$envelope -o /dev/null $url"
