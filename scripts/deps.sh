#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Paylumo needs.
# Idempotent: packages already present are left alone, so a second run costs only a dpkg query.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git
  # Qt 6 Widgets, print support, image plugins, Chinese translations of Qt's own texts
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-image-formats-plugins qt6-translations-l10n
  libgl-dev
  # data files, network, archives, spreadsheets, pictures
  libsqlcipher-dev sqlcipher libcurl4-openssl-dev libzip-dev zlib1g-dev
  libxlsxwriter-dev libjpeg62-turbo-dev libgif-dev
  # handing finished print jobs to the printing system
  libcups2-dev
  # fonts the templates and forms name, and an icon theme
  fonts-noto-cjk fonts-arphic-uming fonts-arphic-ukai fonts-liberation2 adwaita-icon-theme
  # coloured icons of the ribbon (the icon theme's fallback) and the desktop calculator it starts
  tango-icon-theme galculator
  # the desktop's "open" that Qt hands files, folders and addresses to, and a light browser that
  # shows the user manual (使用说明.html) where the desktop has none
  xdg-utils netsurf-gtk
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev xauth
  poppler-utils python3-openpyxl python3-xlrd python3-xlwt python3-xlsxwriter file
  # loopback mail and FTP servers of the backup delivery tests
  python3-aiosmtpd python3-pyftpdlib
  # a private display for scripts/run.sh on a machine without one
  tigervnc-standalone-server
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
