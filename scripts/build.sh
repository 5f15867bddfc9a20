#!/usr/bin/env bash
# Configures (once) and builds KivCards with Ninja into ./build. ccache and
# mold are used when installed (see CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build --parallel "$(nproc)"
