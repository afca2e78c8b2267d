#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
set -euo pipefail
PACKAGES=(build-essential cmake ninja-build ccache qt6-base-dev qt6-base-dev-tools
  qt6-qpa-plugins qt6-svg-dev libqt6svg6 libsqlite3-dev libgtest-dev libgmock-dev
  libbenchmark-dev fonts-liberation2 pkg-config locales libeigen3-dev libboost-math-dev
  libuchardet-dev
  file dpkg-dev desktop-file-utils
  pybind11-dev python3-dev python3-numpy python3-pandas python3-distributed python3-pytest)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# A locale that writes decimal commas, so the tests can show that numbers are read and
# written the same whatever the user's locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || echo "note: could not generate the de_DE.UTF-8 locale"
fi
