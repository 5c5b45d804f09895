#!/usr/bin/env bash
# Installs the Debian packages Quorva needs to build, run and test.
# Packages already installed are skipped, so a second run does nothing. Only the apt-get step runs
# as root: through sudo when the caller is not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev libsqlitecpp-dev sqlite3
  nlohmann-json3-dev libsimdjson-dev libicu-dev libplist-dev
  qtkeychain-qt6-dev gnome-keyring dbus libsecret-tools
  libbenchmark-dev openssl libssl-dev fonts-dejavu-core qt6-httpserver-dev qt6-websockets-dev
  clang libclang-rt-14-dev lld
  xvfb xauth qt6-qpa-plugins libqt6svg6
  xdg-utils desktop-file-utils libglib2.0-bin
  openbox xdotool x11-utils trayer tzdata libxcb1-dev libxcb-keysyms1-dev libxcb-xtest0-dev
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  qt6-webengine-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Installing packages needs root: run this as root or install sudo." >&2
    exit 1
  fi
  as_root=(sudo)
fi
# sudo clears the environment, so the setting is passed on the command line.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
