#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Runs apt-get only when something is missing; as root, or through sudo.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
  qt6-translations-l10n libsqlite3-dev libicu-dev libxlsxwriter-dev libfreexl-dev libzip-dev libsodium-dev
  fonts-noto-cjk fonts-wqy-microhei xvfb xauth poppler-utils clang-format
  dpkg-dev desktop-file-utils
  # PostgreSQL, the second database backend (libpq), and the throwaway
  # clusters of its tests and benchmarks (initdb, citext and pg_trgm of contrib);
  # it pulls in postgresql-client, whose pg_dump and pg_restore qxd-backup uses.
  postgresql postgresql-contrib libpq-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
