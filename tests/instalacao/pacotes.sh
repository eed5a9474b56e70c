#!/usr/bin/env bash
# The three packages cpack makes from the build: quorel-status (command line, history, metrics, units; no
# Qt), quorel (the window, on quorel-status of the same version) and quorel-demo (simulator and test PKI):
# what each holds, that no file is in two, what each depends on, the monitor's user and conffile, and the
# programs carrying the distribution's hardening (full RELRO with BIND_NOW, FORTIFY, stack protector).
#   pacotes.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorel-pacotes.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
falhas=0
falha() { echo "FALHA: $*" >&2; falhas=$((falhas + 1)); }

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pacotes" >"$tmp/cpack.log" 2>&1) ||
  { cat "$tmp/cpack.log"; exit 1; }
versao=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb() { ls "$tmp/pacotes/$1_${versao}_"*.deb 2>/dev/null | head -n 1; }
campo() { dpkg-deb -f "$(deb "$1")" "$2"; }
conteudo() { dpkg-deb -c "$(deb "$1")" | awk '{ print $6 }' | sed 's#^\./#/#' | grep -v '/$'; }

for p in quorel-status quorel quorel-demo; do
  [ -n "$(deb $p)" ] || { falha "pacote $p não gerado"; continue; }
  echo "$p: Depends: $(campo $p Depends)"
  conteudo $p >"$tmp/$p.lista"
done
[ "$falhas" -eq 0 ] || exit 1
ls "$tmp/pacotes/"*.deb | grep -vE '/(quorel-status|quorel|quorel-demo)_' && falha "pacote a mais"

tem() { grep -qx "$2" "$tmp/$1.lista" || falha "$1 sem $2"; }
naoTem() { ! grep -q "$2" "$tmp/$1.lista" || falha "$1 com $2"; }
for f in /usr/bin/quorel-status /lib/systemd/system/quorel-monitor.service /usr/lib/systemd/user/quorel-monitor.service \
  /usr/lib/sysusers.d/quorel.conf /etc/quorel/monitor.conf /usr/share/man/man1/quorel-status.1.gz \
  /usr/share/bash-completion/completions/quorel-status /usr/share/quorel/Schemas/NFe/consStatServ_v4.00.xsd \
  /usr/share/doc/quorel-status/copyright /usr/share/doc/quorel-status/changelog.gz; do
  tem quorel-status "$f"
done
for f in /usr/bin/quorel /usr/share/applications/br.com.quorel.Quorel.desktop /usr/share/doc/quorel/copyright; do
  tem quorel "$f"
done
for f in /usr/libexec/quorel/quorel-sefaz-sim /usr/share/quorel/mkpki.sh /usr/share/doc/quorel-demo/copyright; do
  tem quorel-demo "$f"
done
naoTem quorel-status 'quorel-sefaz-sim\|mkpki\|/usr/bin/quorel$\|applications/'
repetidos=$(cat "$tmp"/*.lista | sort | uniq -d)
[ -z "$repetidos" ] || falha "arquivos em mais de um pacote: $repetidos"

# Dependencies: the command line never pulls Qt; the window and the demo need the same command line.
campo quorel-status Depends | grep -qi 'qt' && falha "quorel-status depende de Qt: $(campo quorel-status Depends)"
campo quorel-status Depends | grep -q 'libp11-3' || falha "quorel-status sem libp11-3"
campo quorel-status Recommends | grep -q 'bash-completion' || falha "quorel-status não recomenda bash-completion"
campo quorel Depends | grep -q "quorel-status (= $versao)" || falha "quorel não depende de quorel-status $versao"
campo quorel Depends | grep -q 'libqt6' || falha "quorel sem Qt nas dependências"
campo quorel-demo Depends | grep -q "quorel-status (= $versao)" || falha "quorel-demo não depende de quorel-status"

# The monitor's configuration is a conffile and the package makes its system user.
dpkg-deb -e "$(deb quorel-status)" "$tmp/controle"
grep -qx /etc/quorel/monitor.conf "$tmp/controle/conffiles" || falha "monitor.conf não é conffile"
grep -q 'useradd --system' "$tmp/controle/postinst" || falha "postinst não cria o usuário quorel"

# Hardening of every program, as the packages carry them.
for p in quorel-status quorel quorel-demo; do dpkg-deb -x "$(deb $p)" "$tmp/raiz"; done
for programa in usr/bin/quorel-status usr/bin/quorel usr/libexec/quorel/quorel-sefaz-sim; do
  # Read whole first: grep -q leaving a pipe early would fail the pipeline under pipefail.
  arquivo=$tmp/raiz/$programa
  readelf -lW "$arquivo" >"$tmp/segmentos"
  readelf -dW "$arquivo" >"$tmp/dinamica"
  readelf --dyn-syms -W "$arquivo" >"$tmp/simbolos"
  grep -q GNU_RELRO "$tmp/segmentos" || falha "$programa sem RELRO"
  grep -Eq 'BIND_NOW|FLAGS.*\bNOW\b' "$tmp/dinamica" || falha "$programa sem BIND_NOW"
  grep -q '__stack_chk_fail' "$tmp/simbolos" || falha "$programa sem stack protector"
  grep -Eq '__[a-z_]+_chk@' "$tmp/simbolos" || falha "$programa sem FORTIFY"
done

if [ "$falhas" -gt 0 ]; then
  echo "$falhas falha(s)" >&2
  exit 1
fi
echo "pacotes: quorel-status, quorel e quorel-demo $versao conferidos"
