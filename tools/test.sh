#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --test
tools/build.sh
cd build
ctest --output-on-failure -j"$(nproc)"
