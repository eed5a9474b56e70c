#!/usr/bin/env bash
# quorel-status as a whole process against its yardsticks, paired and interleaved (A B A B ..., each
# ratio taken pair by pair, then the median), with peak memory from /usr/bin/time. Builds nothing:
# takes the built binaries of BUILD_DIR and the test PKI in BUILD_DIR/pki (made by tools/mkpki.sh
# when missing), starts two local simulators (one answering at once, one after 100 ms) and prints
# one Markdown table.
#   bench/comparar.sh [BUILD_DIR] [RUNS]        (default build, 11)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-11}
bin=$build/bin
pki=$build/pki
for f in "$bin/quorel-status" "$bin/quorel-sefaz-sim"; do
  [ -x "$f" ] || { echo "comparar: $f não existe; compile antes (cmake --build $build)" >&2; exit 2; }
done
[ -f "$pki/client-aes.pfx" ] || tools/mkpki.sh "$pki" >/dev/null

estado=$(mktemp -d)
export QUOREL_SEFAZ_SIM=$bin/quorel-sefaz-sim
parar() {
  tools/quorel-sefaz-sim/sefaz-sim.sh parar "$estado/rapido" || true
  tools/quorel-sefaz-sim/sefaz-sim.sh parar "$estado/lento" || true
  rm -rf "$estado"
  [[ ${logs:-} == /dev/shm/quorel-comparar.* ]] && rm -rf "$logs"
  return 0
}
trap parar EXIT
sim=(--certificado "$pki/server-chain.pem" --chave "$pki/server.key" --ca-cliente "$pki/ca-bundle.pem"
  --limite 3600 --silencioso)
rapido=$(tools/quorel-sefaz-sim/sefaz-sim.sh iniciar "$estado/rapido" "${sim[@]}")
lento=$(tools/quorel-sefaz-sim/sefaz-sim.sh iniciar "$estado/lento" "${sim[@]}" --regra 'atraso=100')

# Every service address of the embedded tables pointed at a simulator, paths kept (so the panorama
# still sees its distinct endpoints).
ini() { sed -E "s#=https://[^/]*#=https://127.0.0.1:$1#" resources/Zelt{NFe,CTe,MDFe}Servicos.ini; }
ini "$rapido" >"$estado/rapido.ini"
ini "$lento" >"$estado/lento.ini"
printf 'senha123\n' >"$estado/senha"
chmod 600 "$estado/senha"

# Neither side reads a proxy, a token module or settings of the user's; logs go to a scratch folder.
export XDG_CONFIG_HOME=$estado XDG_DATA_HOME=$estado QUOREL_PKCS11_MODULE=
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
# Logs on the scratch folder's disk: each file is synced before the run reports success, as a user's are.
logs=$estado
q() {
  local porta=$1
  shift
  echo "$bin/quorel-status --pfx $pki/client-aes.pfx --senha-arquivo $estado/senha --servicos $estado/$porta.ini" \
    "--sonda 127.0.0.1:${!porta} --logs $logs/Logs-$porta --cores nao $*"
}

acao=http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF
envelope=bench/dados/envelope-nfe400.xml
url=https://127.0.0.1:$rapido/ws/NFeStatusServico4.asmx
curl_opcoes="-sSk --fail-with-body -H 'Content-Type: application/soap+xml; charset=utf-8; action=\"$acao\"'"
curl_opcoes+=" -H 'SOAPAction: \"$acao\"' -H Expect: --data-binary @$envelope -o /dev/null"
curl_pem="curl $curl_opcoes $url --cert $pki/client.crt --key $pki/client.key"
curl_p12="curl $curl_opcoes $url --cert-type P12 --cert $pki/client-aes.pfx:senha123"

# The panorama's yardstick: curl asking the same distinct addresses at once from one process, each on
# its own connection with a full handshake (no session reuse, as Quorel), with the PEM files. The
# addresses are the panorama's own (its JSON, from a run on the quick simulator); curl sends the
# NF-e envelope to each (the replies are alike in size).
curl_paralelo() {
  local porta=$1 u linha="curl -Z --parallel-immediate --parallel-max 64" primeiro=1
  while read -r u; do
    ((primeiro)) || linha+=" --next"
    primeiro=0
    linha+=" --no-sessionid $curl_opcoes --cert $pki/client.crt --key $pki/client.key ${u//127.0.0.1:$rapido/127.0.0.1:$porta}"
  done < <($(q rapido --todas-ufs --json) | python3 -c \
    'import json, sys; print(*(e["url"] for e in json.load(sys.stdin)["endpoints"] if e["consultado"]), sep="\n")')
  echo "$linha"
}
paralelo_lento=$(curl_paralelo "$lento")
curl_lento="curl $curl_opcoes ${url//127.0.0.1:$rapido/127.0.0.1:$lento} --cert $pki/client.crt --key $pki/client.key"

medir() { python3 bench/medir-processos.py -n "$runs" --linha "$@"; }

echo "quorel-status: $("$bin/quorel-status" --version | head -1); $(nproc) núcleos; $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "$runs pares por linha, A e B alternados; mediana de cada medida e das razões A/B tomadas par a par."
echo
echo "| A vs B | A wall ms | B wall ms | wall A/B | A CPU ms | B CPU ms | CPU A/B | A pico MiB | B pico MiB | pico A/B |"
echo "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|"
medir "uma chamada (NF-e MT) vs curl PEM" "$(q rapido --uf MT --familias NFe)" "$curl_pem"
medir "uma chamada (NF-e MT) vs curl PKCS#12" "$(q rapido --uf MT --familias NFe)" "$curl_p12"
medir "uma UF, 4 famílias, 100 ms vs uma chamada 100 ms" "$(q lento --uf MT)" "$(q lento --uf MT --familias NFe)"
medir "panorama 27 UFs, 100 ms vs uma chamada 100 ms" "$(q lento --todas-ufs)" "$(q lento --uf MT --familias NFe)"
medir "panorama 27 UFs, 100 ms vs curl, os mesmos endereços em paralelo" "$(q lento --todas-ufs)" "$paralelo_lento"
medir "curl, os endereços do panorama em paralelo vs curl, uma chamada (100 ms)" "$paralelo_lento" "$curl_lento"
# The same single call with its logs in memory (tmpfs: syncing costs nothing), to tell the disk's share
# of the first rows apart; curl writes no file at all.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  logs=$(mktemp -d /dev/shm/quorel-comparar.XXXXXX)
  medir "uma chamada, logs em tmpfs vs curl PEM" "$(q rapido --uf MT --familias NFe)" "$curl_pem"
  rm -rf "$logs"
fi
