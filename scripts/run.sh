#!/usr/bin/env bash
# Installs what is missing, builds Sorvelin and starts it from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset default
cmake --build --preset default
exec build/default/bin/sorvelin "$@"
