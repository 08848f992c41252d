#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6webenginecore6-bin qt6-qpa-plugins libgl-dev libglx-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n python3   # catalogues: lupdate, lrelease, Qt's own texts
  libgumbo-dev nlohmann-json3-dev libcpp-httplib-dev libssl-dev openssl
  qtkeychain-qt6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  xdg-utils xvfb xauth fontconfig fonts-dejavu-core coreutils procps
  librsvg2-bin desktop-file-utils appstream lintian man-db bash-completion dpkg-dev
  dbus-daemon gnome-keyring
  at-spi2-core python3-pyatspi   # the screen-reader check reads the app's AT-SPI tree
  xdotool x11-apps netpbm   # driving and photographing a real window under Xvfb
  apache2 apache2-utils     # the WebDAV server (mod_dav) that the sync tests start
  lighttpd lighttpd-mod-webdav nginx libnginx-mod-http-dav-ext rclone   # the other WebDAV servers the sync tests start
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
