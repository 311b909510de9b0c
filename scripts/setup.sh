#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again:
# only missing packages are installed, and apt-get update runs only when one is missing.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

packages=(
  build-essential cmake ninja-build ccache pkg-config git clang libclang-rt-14-dev
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools qttools5-dev libqt5opengl5-dev libqt5sql5-sqlite
  libqt5svg5-dev qtwebengine5-dev libqt5webchannel5-dev qttranslations5-l10n
  libgdal-dev gdal-bin gdal-data proj-data libproj-dev libgeos-dev
  libopenscenegraph-dev openscenegraph libkml-dev libboost-dev libminizip-dev libexpat1-dev zlib1g-dev
  libfreetype-dev libepoxy-dev libglu1-mesa-dev libgl-dev libegl-dev libx11-dev
  libgl1-mesa-dri mesa-utils libexiv2-dev libquazip5-dev libhtmlcxx-dev
  libmongoc-dev libbson-dev libassimp-dev libmeshoptimizer-dev gltfpack libjpeg62-turbo-dev
  libpng-dev libsqlite3-dev libcurl4-openssl-dev curl aria2 libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps imagemagick exiv2 zip unzip tzdata locales fonts-dejavu-core fonts-wqy-zenhei
  marble-qt-data libssl-dev qtkeychain-qt5-dev gnome-keyring dbus-daemon python3-xlwt python3 python3-gdal
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages (${missing[*]}); run this script as root" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"

for p in "${missing[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  if [ "$status" != "installed" ]; then
    echo "setup: package $p did not install" >&2
    exit 1
  fi
done
echo "setup: done"
