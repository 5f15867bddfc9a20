#!/usr/bin/env bash
# Builds KivCards and runs the whole test suite; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"
