#!/usr/bin/env bash
# Installs what is missing, builds Sorvelin and runs the whole test suite; then builds everything
# again with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (the sanitize preset)
# and runs the whole suite once more. Ends with one verdict for both runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset default
cmake --build --preset default
plain=0
scripts/test-env.sh ctest --preset default "$@" || plain=$?
cmake --preset sanitize
cmake --build --preset sanitize
sanitized=0
scripts/test-env.sh ctest --preset sanitize "$@" || sanitized=$?
if [ "$plain" -ne 0 ] || [ "$sanitized" -ne 0 ]; then
  echo "test.sh: FAILED (suite: exit $plain; suite under the sanitizers: exit $sanitized)" >&2
  exit 1
fi
echo "test.sh: the whole suite passed, and passed again under the sanitizers"
