#!/usr/bin/env bash
# The monitor as a service, installed from the build as the quorel-status package lays it out: both units
# pass `systemd-analyze verify` without a word, the system unit's sandbox rates 2.0 or better in
# `systemd-analyze security`, and /etc/quorel/monitor.conf names every long option of --help (commented or
# set) and is read by the installed program.
#   unidades.sh BUILD_DIR
set -euo pipefail

build=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorel-unidades.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
falhas=0
falha() { echo "FALHA: $*" >&2; falhas=$((falhas + 1)); }

raiz=$tmp/raiz
DESTDIR=$raiz cmake --install "$build" --prefix /usr --component status >"$tmp/install.log" ||
  { cat "$tmp/install.log"; exit 1; }
sistema=/lib/systemd/system/quorel-monitor.service
usuario=/usr/lib/systemd/user/quorel-monitor.service
for f in $sistema $usuario /usr/lib/sysusers.d/quorel.conf /etc/quorel/monitor.conf; do
  [ -f "$raiz$f" ] || falha "não instalado: $f"
done
# The units a unit names (targets, sockets) come from the machine's systemd, beside ours.
cp -an /lib/systemd/system/. "$raiz/lib/systemd/system/"
mkdir -p "$raiz/usr/lib/systemd/user"
[ -d /usr/lib/systemd/user ] && cp -an /usr/lib/systemd/user/. "$raiz/usr/lib/systemd/user/"

verificar() {
  if ! systemd-analyze "$@" >"$tmp/verify.log" 2>&1 || [ -s "$tmp/verify.log" ]; then
    cat "$tmp/verify.log" >&2
    falha "systemd-analyze $*"
  fi
}
verificar verify --root="$raiz" "$sistema"
verificar --user verify --root="$raiz" "$usuario"

systemd-analyze security --offline=true --root="$raiz" quorel-monitor.service >"$tmp/security.log" 2>&1 ||
  { cat "$tmp/security.log" >&2; falha "systemd-analyze security"; }
nivel=$(sed -n 's/.*Overall exposure level for quorel-monitor.service: \([0-9.]*\).*/\1/p' "$tmp/security.log")
echo "exposição do quorel-monitor.service: ${nivel:-?}"
awk -v n="${nivel:-99}" 'BEGIN { exit !(n <= 2.0) }' || { cat "$tmp/security.log" >&2; falha "exposição ${nivel:-?} > 2.0"; }

# Every long option is a key of the configuration, commented or set.
conf=$raiz/etc/quorel/monitor.conf
for opcao in $("$raiz/usr/bin/quorel-status" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  chave=${opcao#--}
  case $chave in help | version | config) continue ;; esac
  grep -qE "^;? ?${chave} = " "$conf" || falha "chave $chave ausente de monitor.conf"
done
# The installed program reads it (and then misses the certificate, which the unit hands as a credential).
saida=$(env -u CREDENTIALS_DIRECTORY HOME="$tmp" "$raiz/usr/bin/quorel-status" --config "$conf" 2>&1) && falha "rodou sem certificado"
grep -q "Nenhum Certificado Digital Informado" <<<"$saida" || falha "monitor.conf não foi lido: $saida"

if [ "$falhas" -gt 0 ]; then
  echo "$falhas falha(s)" >&2
  exit 1
fi
echo "unidades: verify sem avisos, exposição ${nivel}, monitor.conf com todas as chaves"
