#!/usr/bin/env bash
# Installs what is missing, builds Sorvelin and runs the whole test suite; then builds the speech
# engine and its tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset default
cmake --build --preset default
status=0
scripts/test-env.sh ctest --preset default "$@" || status=$?
cmake --preset sanitize
cmake --build --preset sanitize
scripts/test-env.sh ctest --preset sanitize "$@" || status=$?
exit "$status"
