#!/usr/bin/env bash
# Installs the build into a temporary root and uses it as a user would: the installed quorel-status runs the
# offline demo and a one-UF check against the installed simulator, with HOME in a temporary folder. Checks
# what went where, that nothing was written beside the program, the desktop entry and metainfo validators,
# the icons, the manual pages (every option of --help documented) and --version.
#   instalado.sh BUILD_DIR SOURCE_DIR PKI_DIR JANELA(ON|OFF)
set -euo pipefail

build=$1 fonte=$2 pki=$3 janela=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorel-instalado.XXXXXX")
estado=$tmp/sim
trap '"$fonte/tools/quorel-sefaz-sim/sefaz-sim.sh" parar "$estado" || true; rm -rf "$tmp"' EXIT

falhas=0
falha() { echo "FALHA: $*" >&2; falhas=$((falhas + 1)); }
existe() { [ -e "$raiz/$1" ] || falha "não instalado: /$1"; }

raiz=$tmp/raiz
DESTDIR=$raiz cmake --install "$build" --prefix /usr >"$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }
usr=$raiz/usr

# What goes where.
for f in usr/bin/quorel-status usr/libexec/quorel/quorel-sefaz-sim usr/share/quorel/mkpki.sh \
  usr/share/quorel/Schemas/NFe usr/share/quorel/Schemas/CTe usr/share/quorel/Schemas/MDFe \
  usr/share/icons/hicolor/scalable/apps/br.com.quorel.Quorel.svg \
  usr/share/man/man1/quorel-status.1.gz usr/share/bash-completion/completions/quorel-status \
  usr/share/zsh/vendor-completions/_quorel-status usr/share/doc/quorel/copyright usr/share/doc/quorel/changelog.gz; do
  existe "$f"
done
[ -e "$usr/bin/quorel-sefaz-sim" ] && falha "o simulador não é um comando do PATH"
ls "$usr/share/quorel/Schemas/NFe/"consStatServ_v4.00.xsd >/dev/null || falha "schemas da NF-e ausentes"
for lado in 48 128 256; do
  png=$usr/share/icons/hicolor/${lado}x${lado}/apps/br.com.quorel.Quorel.png
  if [ -e "$png" ]; then
    # Width and height of the PNG header, big-endian at bytes 16 and 20.
    dim=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
    [ "$dim" = "${lado}x${lado}" ] || falha "ícone $lado tem $dim"
  else
    falha "ícone ${lado}x${lado} não instalado"
  fi
done

# Desktop entry and metainfo: the installed ones when the window is built, else the ones it would get.
if [ "$janela" = ON ]; then
  existe usr/bin/quorel
  existe usr/share/man/man1/quorel.1.gz
  desktop=$usr/share/applications/br.com.quorel.Quorel.desktop
  metainfo=$usr/share/metainfo/br.com.quorel.Quorel.metainfo.xml
else
  [ -e "$usr/share/applications/br.com.quorel.Quorel.desktop" ] && falha "entrada de menu sem a janela"
  desktop=$fonte/packaging/br.com.quorel.Quorel.desktop
  metainfo=$build/packaging/br.com.quorel.Quorel.metainfo.xml
fi
desktop-file-validate "$desktop" || falha "desktop-file-validate $desktop"
grep -qx 'Exec=quorel' "$desktop" || falha "Exec da entrada de menu"
grep -qx 'Categories=Office;Finance;' "$desktop" || falha "categorias da entrada de menu"
appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" 2>&1 || { cat "$tmp/appstream.log"; falha "appstreamcli validate"; }

# The installed program, run by a user whose HOME is empty.
casa=$tmp/casa
mkdir -p "$casa"
rodar() { env -u XDG_DATA_HOME HOME="$casa" QUOREL_PKCS11_MODULE= "$usr/bin/quorel-status" "$@"; }

versao=$(rodar --version)
for trecho in "quorel-status $(sed -n 's/^project(Quorel VERSION \([0-9.]*\).*/\1/p' "$fonte/CMakeLists.txt")" \
  "OpenSSL 3" "libcurl " "libxml2 "; do
  grep -qF "$trecho" <<<"$versao" || falha "--version sem '$trecho': $versao"
done

# Every option of --help is in the manual page.
zcat "$usr/share/man/man1/quorel-status.1.gz" >"$tmp/manual"
for opcao in $(rodar --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -qE -- "(^|[^a-z-])${opcao}([^a-z-]|\$)" "$tmp/manual" || falha "opção $opcao ausente do manual"
done

# The demo: mkpki.sh from share/quorel, the simulator from libexec/quorel.
if rodar --demo --cores nao >"$tmp/demo.out" 2>"$tmp/demo.err"; then
  grep -q "Panorama das 27 UFs" "$tmp/demo.out" || falha "demonstração sem panorama"
  grep -q "MDFe: Serviço em Operação" "$tmp/demo.out" || falha "demonstração sem status"
else
  cat "$tmp/demo.out" "$tmp/demo.err" >&2
  falha "demonstração instalada"
fi

# One UF against the installed simulator: logs under $HOME/.local/share, then under $XDG_DATA_HOME; the
# layout version 4.00 comes from the schema found under the prefix.
porta=$(QUOREL_SEFAZ_SIM=$usr/libexec/quorel/quorel-sefaz-sim "$fonte/tools/quorel-sefaz-sim/sefaz-sim.sh" \
  iniciar "$estado" --certificado "$pki/server-chain.pem" --chave "$pki/server.key" \
  --ca-cliente "$pki/ca-bundle.pem" --limite 120 --silencioso)
sed -E "s#=https://[^/]+#=https://127.0.0.1:$porta#" "$fonte"/resources/Zelt{NFe,CTe,MDFe}Servicos.ini >"$tmp/servicos.ini"
umaUF=(--uf SP --pfx "$pki/client-aes.pfx" --senha-env QUOREL_TESTE_SENHA --servicos "$tmp/servicos.ini"
  --sonda "127.0.0.1:$porta" --tempo-limite 5000 --json)
export QUOREL_TESTE_SENHA=senha123
rodar "${umaUF[@]}" >"$tmp/sp.json" || { cat "$tmp/sp.json"; falha "--uf SP instalado"; }
grep -q '"versaoLayout": "4.00"' "$tmp/sp.json" || falha "versão de leiaute da NF-e (schemas sob o prefixo)"
for familia in NFe CTe NFCe MDFe; do
  ls "$casa/.local/share/quorel/Logs/$familia/"*.xml >/dev/null 2>&1 || falha "sem logs em ~/.local/share/quorel/Logs/$familia"
done
xdg=$tmp/xdg
env XDG_DATA_HOME="$xdg" HOME="$casa" QUOREL_PKCS11_MODULE= "$usr/bin/quorel-status" "${umaUF[@]}" >/dev/null ||
  falha "--uf SP com XDG_DATA_HOME"
ls "$xdg/quorel/Logs/NFe/"*.xml >/dev/null 2>&1 || falha "sem logs em \$XDG_DATA_HOME/quorel/Logs"

# The store from the installed program: empty, then the imported PFX listed by serial.
[ "$(rodar certificados --json | tr -d ' \n')" = "[]" ] || falha "repositório novo não está vazio"
rodar importar "$pki/client2.pfx" --senha-env QUOREL_TESTE_SENHA >/dev/null || falha "importar"
rodar certificados | grep -q '^3C0FFEE2 ' || falha "certificado importado não listado"

# Nothing was written beside the installed program, even by root.
extras=$(find "$usr/bin" "$usr/libexec" -mindepth 1 ! -name quorel-status ! -name quorel ! -name quorel-sefaz-sim \
  ! -path "$usr/libexec/quorel")
[ -z "$extras" ] || falha "gravado ao lado do programa: $extras"

if [ "$falhas" -gt 0 ]; then
  echo "$falhas falha(s)" >&2
  exit 1
fi
echo "instalação em $raiz: tudo certo"
