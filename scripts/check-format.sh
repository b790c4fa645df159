#!/usr/bin/env bash
# Checks the style of what this branch changes: every C and C++ line changed since the branch
# left main (committed or not) must be as clang-format writes it (.clang-format), and so must
# every new file not yet added to git. Prints what clang-format would change and fails if anything.
# Outside a git checkout there is nothing to compare with, and the check is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-format: not a git checkout; skipped"
  exit 0
fi
base=""
for candidate in main origin/main; do
  if base=$(git merge-base HEAD "$candidate" 2>/dev/null); then
    break
  fi
  base=""
done
if [ -z "$base" ]; then
  base=$(git rev-parse HEAD)
fi

extensions=c,cc,cpp,h,hpp
failed=0
changed=$(git clang-format --diff --extensions "$extensions" "$base" -- 2>&1) || true
if [ -n "$changed" ] && [[ "$changed" != *"did not modify any files"* ]] &&
  [[ "$changed" != *"no modified files to format"* ]]; then
  echo "$changed"
  failed=1
fi
mapfile -t untracked < <(git ls-files --others --exclude-standard -- \
  '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if [ "${#untracked[@]}" -gt 0 ]; then
  clang-format --dry-run --Werror "${untracked[@]}" || failed=1
fi
if [ "$failed" -ne 0 ]; then
  echo "check-format: the lines above are not as clang-format writes them;" \
    "run 'git clang-format $base' (and clang-format -i on new files) and look again" >&2
  exit 1
fi
echo "check-format: every changed line is formatted"
