#!/usr/bin/env bash
# CI step: builds the three .deb packages and checks them with lintian (errors fail, and so does any
# hardening tag: the programs carry the distribution's flags); installs quorel-status alone into a clean
# Debian root made by mmdebstrap, proving the command line pulls no Qt (the packages installed are listed);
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

# quorel-status alone in a clean Debian 12, as a headless monitor gets it (no recommended packages).
status=$(deb quorel-status)
mmdebstrap --variant=minbase --quiet \
  --customize-hook="chroot \"\$1\" dpkg-query -W -f '\${Package}\n' | sort >'$tmp/base.txt'" \
  --customize-hook="copy-in '$status' /tmp" \
  --customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends /tmp/$(basename "$status")" \
  --customize-hook="chroot \"\$1\" /usr/bin/quorel-status --version" \
  --customize-hook="chroot \"\$1\" getent passwd quorel" \
  --customize-hook="chroot \"\$1\" dpkg-query -W -f '\${Package}\n' | sort >'$tmp/instalados.txt'" \
  bookworm "$tmp/limpa.tar" >"$tmp/mmdebstrap.log" 2>&1 || { cat "$tmp/mmdebstrap.log"; exit 1; }
comm -13 "$tmp/base.txt" "$tmp/instalados.txt" >"$tmp/trazidos.txt"
echo "quorel-status numa raiz limpa trouxe $(wc -l <"$tmp/trazidos.txt") pacotes: $(tr '\n' ' ' <"$tmp/trazidos.txt")"
if grep -i 'qt' "$tmp/trazidos.txt"; then
  echo "verificar-pacote: quorel-status trouxe Qt" >&2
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
