#!/usr/bin/env bash
# fuzz-smoke.sh BUILD_DIR SECONDS: runs every libFuzzer target of a fuzzing
# build for SECONDS each, starting from its corpus under fuzz/corpus/, and
# fails on the first crash, leak or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz-smoke.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz-smoke.sh BUILD_DIR SECONDS}

shopt -s nullglob
targets=("$build"/bin/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets in $build/bin"
  exit 0
fi
for target in "${targets[@]}"; do
  name=$(basename "$target")
  name=${name#fuzz_}
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  dict=()
  [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
  echo "fuzz: $name for ${seconds}s"
  log="$work.log"
  status=0
  "$target" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 "$work" >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|Done)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
  fi
  rm -rf "$work" "$log"
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $name failed (exit $status)"
    exit "$status"
  fi
done
