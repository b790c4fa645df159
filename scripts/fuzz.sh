#!/usr/bin/env bash
# Fuzzes every parser that reads outside bytes: installs what is missing, builds the fuzz targets
# (the fuzz preset, Clang with libFuzzer, AddressSanitizer and UBSan) and runs each target for
# the given number of seconds, one after the other.
#
#   scripts/fuzz.sh [seconds] [target...]     seconds per target, 60 unless given; all targets
#                                             unless some are named (see build/fuzz/fuzz/targets.tsv)
#
# Each target starts from its seeds (fuzz/corpus/<target>, any seed folders kept elsewhere, and
# the kept findings of fuzz/regressions/<target>), copied into a temporary folder so that the
# repository is never written to. A crash, a sanitizer report, a broken check, a leak or an input
# that runs longer than 10 s is a finding: it is saved under build/fuzz/findings/<target>/, the
# script says where, and it exits 1 once every target has run. Keep a finding as a regression by
# copying it into fuzz/regressions/<target>/ with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [seconds] [target...]" >&2
  exit 2
fi
shift $(($# > 0 ? 1 : 0))
wanted=("$@")

scripts/bootstrap.sh
cmake --preset fuzz
cmake --build --preset fuzz

build_dir=build/fuzz
manifest="$build_dir/fuzz/targets.tsv"
fuzzer_dir="$PWD/$build_dir/fuzz"
findings_root="$PWD/$build_dir/findings"
work=$(mktemp -d "${TMPDIR:-/tmp}/sorvelin-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

export UBSAN_OPTIONS=print_stacktrace=1

is_wanted() {
  [ ${#wanted[@]} -eq 0 ] && return 0
  local name
  for name in "${wanted[@]}"; do
    [ "$name" = "$1" ] && return 0
  done
  return 1
}

for name in "${wanted[@]}"; do
  if ! cut -f1 "$manifest" | grep -qx -- "$name"; then
    echo "fuzz: no target named $name; the targets are: $(cut -f1 "$manifest" | tr '\n' ' ')" >&2
    exit 2
  fi
done

failed=()
started=$SECONDS
while IFS= read -r line; do
  # Fields by cut, not by read: a tab is white space to read, so the empty dictionary field of a
  # target without one would vanish and the next field would take its place.
  name=$(cut -f1 <<<"$line")
  max_len=$(cut -f2 <<<"$line")
  dictionary=$(cut -f3 <<<"$line")
  seed_dirs=$(cut -f4- <<<"$line")
  is_wanted "$name" || continue
  corpus="$work/$name/corpus"
  findings="$findings_root/$name"
  log="$findings/fuzz.log"
  mkdir -p "$corpus" "$findings"
  # Seeds from every folder, README files left out; names are prefixed with their folder's
  # ("corpus-<target>-", "regressions-<target>-", …) so that equal names from two folders both stay.
  IFS=$'\t' read -r -a dirs <<<"$seed_dirs"
  dirs+=("$PWD/fuzz/regressions/$name")
  for dir in "${dirs[@]}"; do
    [ -d "$dir" ] || continue
    for file in "$dir"/*; do
      [ -f "$file" ] && [ "$(basename "$file")" != README.md ] || continue
      cp "$file" "$corpus/$(basename "$(dirname "$dir")")-$(basename "$dir")-$(basename "$file")"
    done
  done
  options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
           -print_final_stats=1 -artifact_prefix="$findings/")
  [ -n "$dictionary" ] && options+=(-dict="$dictionary")

  echo "fuzz: $name for ${seconds} s (seeds: $(find "$corpus" -type f | wc -l), max_len $max_len)"
  touch "$work/$name/started"
  status=0
  (cd "$work/$name" && "$fuzzer_dir/fuzz_$name" "${options[@]}" "$corpus") </dev/null >"$log" 2>&1 ||
    status=$?
  if [ "$status" -eq 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "fuzz: $name passed: ${runs:-?} runs, corpus grew to $(find "$corpus" -type f | wc -l) inputs"
  else
    echo "fuzz: $name FAILED (exit $status); its output:" >&2
    grep -E 'ERROR|check failed|SUMMARY|Test unit written|^    #[0-9] ' "$log" | head -n 40 >&2 || true
    artifacts=$(find "$findings" -maxdepth 1 -type f \
      \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) \
      -newer "$work/$name/started")
    echo "fuzz: $name's input that failed: ${artifacts:-(none saved; see $log)}" >&2
    echo "fuzz: the whole output: $log" >&2
    failed+=("$name")
  fi
done <"$manifest"

echo "fuzz: ran for $((SECONDS - started)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}; replay one with $build_dir/fuzz/fuzz_<target> <file>" >&2
  exit 1
fi
echo "fuzz: no findings"
