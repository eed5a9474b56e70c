#!/usr/bin/env bash
# CI step: builds the .deb, checks it with lintian (errors fail), unpacks it with dpkg-deb -x into a
# temporary root and runs that copy's offline demo with HOME in a temporary folder. The machine itself
# is left untouched: nothing is installed into it.
#   scripts/verificar-pacote.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(scripts/pacote.sh "${1:-build}" | tail -n 1)
echo "pacote: $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

# CI runs as root, where lintian refuses to work unless told; it only reads the package.
root=()
[ "$(id -u)" -eq 0 ] && root=(--allow-root)
lintian "${root[@]}" --fail-on error --display-info "$deb"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorel-pacote.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/raiz"
mkdir -p "$tmp/casa"
env -u XDG_DATA_HOME HOME="$tmp/casa" QUOREL_PKCS11_MODULE= "$tmp/raiz/usr/bin/quorel-status" --demo --cores nao \
  >"$tmp/demo.out" 2>&1 || { cat "$tmp/demo.out"; echo "verificar-pacote: a demonstração falhou" >&2; exit 1; }
grep -q "Panorama das 27 UFs" "$tmp/demo.out"
tail -n 3 "$tmp/demo.out"
[ -z "$(find "$tmp/raiz/usr/bin" -mindepth 1 ! -type f)" ] || { echo "verificar-pacote: gravou ao lado do programa" >&2; exit 1; }
echo "verificar-pacote: lintian sem erros, demonstração da cópia extraída concluída"
