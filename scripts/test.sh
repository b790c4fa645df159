#!/usr/bin/env bash
# Installs what is missing, checks the style of every changed line (scripts/check-format.sh),
# builds Sorvelin and runs the whole test suite; then builds everything again with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (the sanitize preset) and runs the
# whole suite once more. Ends with one verdict for the style and both runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
style=0
scripts/check-format.sh || style=$?
cmake --preset default
cmake --build --preset default
plain=0
scripts/test-env.sh ctest --preset default "$@" || plain=$?
cmake --preset sanitize
cmake --build --preset sanitize
sanitized=0
scripts/test-env.sh ctest --preset sanitize "$@" || sanitized=$?
if [ "$style" -ne 0 ] || [ "$plain" -ne 0 ] || [ "$sanitized" -ne 0 ]; then
  echo "test.sh: FAILED (style: exit $style; suite: exit $plain;" \
    "suite under the sanitizers: exit $sanitized)" >&2
  exit 1
fi
echo "test.sh: the style holds, the whole suite passed, and passed again under the sanitizers"
