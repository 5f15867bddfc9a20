#!/usr/bin/env bash
# Builds KivCards and makes its Debian package, build/kivcards_<version>_<arch>.deb.
# Install it with: apt install ./build/kivcards_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
cpack -G DEB
ls -1 "$PWD"/kivcards_*.deb
