#!/usr/bin/env bash
# Installs every Debian package Quorel needs to build, test and run its demo.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  # window
  qt6-base-dev qt6-base-dev-tools libqt6test6 xvfb xauth fonts-dejavu-core
  # HTTPS, certificates, tokens
  libcurl4-openssl-dev libssl-dev openssl ca-certificates
  libp11-dev libp11-kit-dev libengine-pkcs11-openssl softhsm2 opensc p11-kit gnutls-bin
  # XML schemas and signatures
  libxml2-dev libxmlsec1-dev libxmlsec1-openssl xmlsec1 libxml2-utils
  # command line, JSON, local HTTPS server of the simulator
  libcli11-dev nlohmann-json3-dev libcpp-httplib-dev
  # history of checks (SQLite), its plot in the window (Qt Charts, whose CMake package needs Qt6OpenGL's,
  # which qt6-charts-dev does not pull in); promtool and a real Prometheus for the metrics tests
  libsqlite3-dev qt6-charts-dev libqt6opengl6-dev prometheus
  # old Logs packed into one .zip per folder and day
  libarchive-dev
  # each UF's UTC offset, daylight time included, from the system's tz database
  tzdata
  # historico --grafico arquivo.png: the plot's SVG rasterised without a display
  librsvg2-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev tinyproxy-bin python3
  # install and package: man pages from markdown, PNG icons from the SVG, the .deb (cpack's
  # dpkg-shlibdeps) and its checks; systemd-analyze for the monitor's units (a container may lack
  # systemd)
  pandoc librsvg2-bin dpkg-dev lintian desktop-file-utils appstream systemd
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
