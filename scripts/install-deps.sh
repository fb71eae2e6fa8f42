#!/usr/bin/env bash
# Installs what building, running and testing Loomwell needs on Debian 12.
# Idempotent: packages already present are skipped, fonts already fetched are kept.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

packages=(
    g++ cmake ninja-build pkg-config make
    qt6-base-dev qt6-declarative-dev qt6-svg-dev qt6-shadertools-dev
    libsqlite3-dev zlib1g-dev qtkeychain-qt6-dev qcoro-qt6-dev
    libmd4c-dev libmd4c-html0-dev libbenchmark-dev
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-layouts
    qml6-module-qtquick-templates qml6-module-qtquick-controls qml6-module-qtquick-dialogs
    qml6-module-qt-labs-folderlistmodel qml6-module-qtquick-shapes
    qml6-module-qt5compat-graphicaleffects qml6-module-qttest
    libsecret-1-0 fonts-dejavu-core fonts-noto-cjk fonts-material-design-icons-iconfont
    libgl1-mesa-dri xvfb xauth dbus-daemon dbus-x11 gnome-keyring
    ca-certificates
    # The install test validates the launcher entry and metainfo; `make package` runs dpkg-shlibdeps.
    desktop-file-utils appstream dpkg-dev
)
# The fonts come through npm; a machine that already has Node.js keeps its own.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

"$here/fetch-fonts.sh"
