#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need, when they are missing.
set -euo pipefail
PACKAGES=(build-essential cmake pkg-config libsqlite3-dev googletest libgtest-dev libbenchmark-dev
          qt6-base-dev libxlsxwriter-dev zlib1g-dev libsodium-dev fonts-liberation libfontconfig-dev xvfb xauth clang libclang-rt-14-dev
          sqlite3 libx11-dev libxfixes-dev qt6-translations-l10n)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
