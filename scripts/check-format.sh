#!/usr/bin/env bash
# check-format.sh: checks every tracked C and C++ file against the
# repository's .clang-format with clang-format-14 and names the files whose
# formatting differs; fails when there is one. `clang-format-14 -i FILE`
# formats a file.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp')
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no C or C++ files"
  exit 0
fi

# One run over every file; each difference is reported as
# "FILE:LINE:COLUMN: error: code should be clang-formatted".
report=$(clang-format-14 --style=file --dry-run -Werror "${files[@]}" 2>&1) && status=0 || status=$?
mapfile -t differ < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$report" |
  cut -d: -f1 | sort -u)

if [ ${#differ[@]} -ne 0 ]; then
  echo "format: ${#differ[@]} of ${#files[@]} files differ from .clang-format (clang-format-14 -i FILE):"
  printf '  %s\n' "${differ[@]}"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "$report"
  exit "$status"
fi
echo "format: ${#files[@]} files as .clang-format wants them"
