#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when something is missing.
set -euo pipefail
PKGS=(build-essential cmake pkg-config git
      libsqlite3-dev libbullet-dev libsdl2-dev libsdl2-mixer-dev libglm-dev
      nlohmann-json3-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev
      fonts-dejavu-core libgl1-mesa-dri libgl-dev libegl1 libegl-mesa0
      python3 python3-matplotlib)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
