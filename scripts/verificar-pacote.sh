#!/usr/bin/env bash
# CI step: builds the three .deb packages and checks them with lintian (errors fail, and so does any
# hardening tag: the programs carry the distribution's flags); resolves an install of quorel-status alone
# on an empty package database, proving the command line pulls no Qt (the packages it brings are listed);
# unpacks quorel-status and quorel-demo with dpkg-deb -x into a temporary root and runs that copy's
# offline demo with HOME in a temporary folder. The machine itself is left untouched.
#   scripts/verificar-pacote.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t debs < <(scripts/pacote.sh "${1:-build}")
deb() { printf '%s\n' "${debs[@]}" | grep "/$1_" | head -n 1; }
for p in quorel-status quorel quorel-demo; do
  [ -n "$(deb $p)" ] || { echo "verificar-pacote: pacote $p não gerado" >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorel-pacote.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# CI runs as root, where lintian refuses to work unless told; it only reads the packages.
root=()
[ "$(id -u)" -eq 0 ] && root=(--allow-root)
for p in quorel-status quorel quorel-demo; do
  echo "pacote: $(deb $p)"
  dpkg-deb --info "$(deb $p)" | sed -n '/Package:/,$p'
  lintian "${root[@]}" --fail-on error --display-info "$(deb $p)" >"$tmp/lintian-$p.txt" ||
    { cat "$tmp/lintian-$p.txt"; exit 1; }
  cat "$tmp/lintian-$p.txt"
  if grep -q 'hardening-' "$tmp/lintian-$p.txt"; then
    echo "verificar-pacote: $p sem o endurecimento da distribuição" >&2
    exit 1
  fi
done

# quorel-status alone on a clean Debian 12, as a headless monitor gets it (no recommended packages): apt
# resolves its install against an empty package database, from the package lists install-deps fetched, so
# what it would bring is listed without a download or a chroot.
vazio=$tmp/vazio
mkdir -p "$vazio/archives/partial"
: >"$vazio/status"
apt-get --simulate -q --no-install-recommends -o Debug::NoLocking=1 -o Dir::State::status="$vazio/status" \
  -o Dir::Cache="$vazio" -o Dir::State::extended_states="$vazio/extended_states" \
  install "$(deb quorel-status)" >"$tmp/simulacao.txt" 2>&1 || { cat "$tmp/simulacao.txt"; exit 1; }
sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$tmp/simulacao.txt" | sort >"$tmp/trazidos.txt"
grep -qx quorel-status "$tmp/trazidos.txt" || { cat "$tmp/simulacao.txt"; echo "verificar-pacote: quorel-status não instalável" >&2; exit 1; }
echo "quorel-status numa raiz limpa traria $(wc -l <"$tmp/trazidos.txt") pacotes: $(tr '\n' ' ' <"$tmp/trazidos.txt")"
if grep -Ei '^(libqt|qt[0-9]|qml)' "$tmp/trazidos.txt"; then
  echo "verificar-pacote: quorel-status traria Qt" >&2
  exit 1
fi

dpkg-deb -x "$(deb quorel-status)" "$tmp/raiz"
dpkg-deb -x "$(deb quorel-demo)" "$tmp/raiz"
mkdir -p "$tmp/casa"
env -u XDG_DATA_HOME HOME="$tmp/casa" QUOREL_PKCS11_MODULE= "$tmp/raiz/usr/bin/quorel-status" --demo --cores nao \
  >"$tmp/demo.out" 2>&1 || { cat "$tmp/demo.out"; echo "verificar-pacote: a demonstração falhou" >&2; exit 1; }
grep -q "Panorama das 27 UFs" "$tmp/demo.out"
tail -n 3 "$tmp/demo.out"
[ -z "$(find "$tmp/raiz/usr/bin" -mindepth 1 ! -type f)" ] || { echo "verificar-pacote: gravou ao lado do programa" >&2; exit 1; }
echo "verificar-pacote: lintian sem erros nem falta de endurecimento, quorel-status sozinho sem Qt, demonstração da cópia extraída concluída"
