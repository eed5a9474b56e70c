#!/usr/bin/env bash
# The monitor as a service, installed from the build as the quorel-status package lays it out: both units
# pass `systemd-analyze verify` without a word, the system unit's sandbox rates 2.0 or better in
# `systemd-analyze security`, and /etc/quorel/monitor.conf names every long option of --help (commented or
# set) and is read by the installed program.
#   unidades.sh BUILD_DIR SYSTEMD_ANALYZE     exits 77 (skipped) when SYSTEMD_ANALYZE is empty
set -euo pipefail

build=$1
analyze=${2:-}
if [ -z "$analyze" ]; then
  echo "unidades: sem systemd-analyze nesta máquina (pacote systemd); teste pulado"
  exit 77
fi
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

# Silent means clean: any word of verify fails. The manual pages named in Documentation= are the
# package's, not the machine's, so they are not looked up.
verificar() {
  if ! "$analyze" "$@" >"$tmp/verify.log" 2>&1 || [ -s "$tmp/verify.log" ]; then
    cat "$tmp/verify.log" >&2
    falha "systemd-analyze $*"
  fi
}
verificar verify --man=no --root="$raiz" "$sistema"
# systemd 252 takes no --root for user units: the user unit is verified as installed, with its program
# pointed at the installed copy, in a runtime folder of its own.
sed "s#/usr/bin/quorel-status#$raiz/usr/bin/quorel-status#" "$raiz$usuario" >"$tmp/quorel-monitor.service"
mkdir -m 0700 "$tmp/run"
XDG_RUNTIME_DIR=$tmp/run verificar --user verify --man=no "$tmp/quorel-monitor.service"

"$analyze" security --offline=true --root="$raiz" quorel-monitor.service >"$tmp/security.log" 2>&1 ||
  { cat "$tmp/security.log" >&2; falha "systemd-analyze security"; }
nivel=$(sed -n 's/.*Overall exposure level for quorel-monitor.service: \([0-9.]*\).*/\1/p' "$tmp/security.log")
echo "exposição do quorel-monitor.service: ${nivel:-?}"
awk -v n="${nivel:-99}" 'BEGIN { exit !(n <= 2.0) }' || { cat "$tmp/security.log" >&2; falha "exposição ${nivel:-?} > 2.0"; }

# Every long option is a key of the configuration, commented or set.
conf=$raiz/etc/quorel/monitor.conf
for chave in $("$raiz/usr/bin/quorel-status" --help | sed -n '/^Opções:/,/^$/p' |
  sed -n 's/^ *\(-[a-z],\)\?--\([a-z][a-z-]*\).*/\2/p'); do
  case $chave in help | version | config) continue ;; esac
  grep -qE "^;? ?${chave} = " "$conf" || falha "chave $chave ausente de monitor.conf"
done
# The installed program reads it (and then misses the certificate, which the unit hands as a credential).
saida=$(env -u CREDENTIALS_DIRECTORY HOME="$tmp" "$raiz/usr/bin/quorel-status" --config "$conf" 2>&1) && falha "rodou sem certificado"
grep -q "Nenhum Certificado Digital Informado" <<<"$saida" || falha "monitor.conf recusado: $saida"
# ... every line of it: one more is told by its number.
cp "$conf" "$tmp/monitor.conf"
echo "chave-alheia = 1" >>"$tmp/monitor.conf"
linhas=$(wc -l <"$tmp/monitor.conf")
saida=$(HOME="$tmp" "$raiz/usr/bin/quorel-status" --config "$tmp/monitor.conf" 2>&1) && falha "chave alheia aceita"
grep -qF "Configuração $tmp/monitor.conf, linha $linhas: chave desconhecida: chave-alheia" <<<"$saida" ||
  falha "monitor.conf não foi lido: $saida"

if [ "$falhas" -gt 0 ]; then
  echo "$falhas falha(s)" >&2
  exit 1
fi
echo "unidades: verify sem avisos, exposição ${nivel}, monitor.conf com todas as chaves"
