#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: when all packages are present it changes nothing and asks no
# package server.
set -euo pipefail

packages=(
  # build
  cmake ninja-build ccache g++ clang libclang-rt-14-dev pkg-config
  # the format check
  clang-format-14
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  qt6-base-dev libgl-dev libsqlite3-dev libcpp-httplib-dev libmicrohttpd-dev libcurl4-openssl-dev libsodium-dev
  nlohmann-json3-dev
  # the portal's PostgreSQL store: the client library, and the server the
  # tests start privately in a temporary folder
  libpq-dev postgresql
  libjpeg-dev
  # label printing: Qt's print support over CUPS, the label font ("Arial
  # Narrow" is served by Liberation Sans Narrow), libzbar to read a label back
  fonts-liberation libzbar-dev
  # peers used by tests and benchmarks
  libpugixml-dev libxml2-utils srecord binutils-mips-linux-gnu zint zbar-tools
  # the printing tests' private CUPS scheduler with its generic PDF queues
  # (cups brings cupsd, lpadmin and the cups-filters PDF driver), the CUPS
  # client library the tests watch its jobs with, and pdftoppm
  cups cups-client cups-daemon libcups2-dev poppler-utils
  # running the station and looking at it; curl registers the demonstration
  # 1-Wire boards on the local portal
  xvfb xauth curl
  # the yield page screenshot is taken with headless Chromium
  chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
