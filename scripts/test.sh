#!/usr/bin/env bash
# Installs what is missing, builds Sorvelin and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset default
cmake --build --preset default
scripts/test-env.sh ctest --preset default "$@"
