#!/usr/bin/env bash
# Installs the Debian packages KivCards needs to build, test and run, when any
# are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  libsqlite3-dev sqlite3 libbenchmark-dev libssl-dev mold
  fonts-dejavu-core fonts-liberation poppler-utils xdg-utils shared-mime-info ccache
  dpkg-dev file desktop-file-utils appstream lintian man-db
  # The PostgreSQL storage: Qt's driver, and the server the tests start
  # (scripts/pg-test-server.sh) with the pg_trgm extension.
  libqt6sql6-psql postgresql postgresql-contrib
)

# The packages of the list that are not installed, into "missing".
find_missing() {
  missing=()
  for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
}

find_missing
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
if ! { $sudo apt-get update -q \
       && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"; }; then
  find_missing
  echo "setup-deps.sh: could not install the Debian packages KivCards needs; still missing: ${missing[*]}" >&2
  exit 1
fi
