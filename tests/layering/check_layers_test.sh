#!/usr/bin/env bash
# The layering check on small trees in a temporary folder: each case writes
# one file with one include and expects the check's verdict and report.
#
#   tests/layering/check_layers_test.sh CHECK     (CHECK: scripts/check-layers.sh)
set -euo pipefail

check=$1
tree=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-layers-XXXXXX")
trap 'rm -rf "$tree"' EXIT

failed=0
# expect NAME FILE INCLUDE-LINE STATUS REPORT: FILE holding INCLUDE-LINE on
# its second line makes the check exit with STATUS and print REPORT first.
expect() {
  local name=$1 file=$2 include=$3 status=$4 report=$5 output actual
  rm -rf "${tree:?}"/*
  mkdir -p "$tree"/{common/com,records,production,station,platform/portal,tests,api/portal}
  touch "$tree"/{common/com/iunknown.h,records/record.h,production/ostrel.h,station/form.h}
  touch "$tree"/{platform/portal/server.h,api/portal/portal_cache.h,tests/helper.h}
  mkdir -p "$(dirname "$tree/$file")"
  printf '// %s\n%s\n' "$name" "$include" > "$tree/$file"
  set +e
  output=$("$check" "$tree")
  actual=$?
  set -e
  if [[ $actual -ne $status || $(head -n 1 <<< "$output") != "$report" ]]; then
    printf 'FAILED %s: exit %d, printed:\n%s\n' "$name" "$actual" "$output"
    failed=1
  fi
}

expect "downward include" production/steps.cpp '#include "records/record.h"' 0 ""
expect "own folder, beside the file" station/form.cpp '#include "form.h"' 0 ""
expect "system header" station/form.cpp '#include <vector>' 0 ""
expect "tests include anything" tests/form_test.cpp '#include "station/form.h"' 0 ""
expect "stand-in on a contract" platform/portal/cache.cpp '#include "api/portal/portal_cache.h"' 0 ""
expect "upward include" production/steps.cpp '#include "station/form.h"' 1 \
  'production/steps.cpp:2: error: includes "station/form.h": production/ (layer 3) must not include the higher layer station/ (layer 5)'
expect "upward include in angle brackets" records/x.h '  #  include <production/ostrel.h>' 1 \
  'records/x.h:2: error: includes "production/ostrel.h": records/ (layer 1) must not include the higher layer production/ (layer 3)'
expect "upward through a relative path" records/x.h '#include "../station/form.h"' 1 \
  'records/x.h:2: error: includes "../station/form.h": records/ (layer 1) must not include the higher layer station/ (layer 5)'
expect "peers apart" loaders/hex.cpp '#include "records/record.h"' 1 \
  'loaders/hex.cpp:2: error: includes "records/record.h": loaders/ and records/ are one layer (1) and do not include each other'
expect "product on a stand-in" station/form.cpp '#include "platform/portal/server.h"' 1 \
  'station/form.cpp:2: error: includes "platform/portal/server.h": station/ (layer 5) must not include the higher layer platform/ (layer 7)'
expect "stand-in on the product" platform/portal/cache.cpp '#include "production/ostrel.h"' 1 \
  'platform/portal/cache.cpp:2: error: includes "production/ostrel.h": platform/ may include only common, api/host, api/fpga, api/onewire, api/portal, records, platform'
expect "product on tests" production/steps.cpp '#include "tests/helper.h"' 1 \
  'production/steps.cpp:2: error: includes "tests/helper.h": production/ (layer 3) must not include the higher layer tests/ (layer 9)'
expect "folder outside the map" extras/x.cpp '#include "common/com/iunknown.h"' 1 \
  'extras/x.cpp: error: its folder is not in the layer map of scripts/check-layers.sh'

exit $failed
