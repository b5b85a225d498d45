#!/usr/bin/env bash
# Installs what is missing, builds everything and says what can be run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j 2

cat <<TEXT

Built into build/. What can be run now:
  build/bin/ostrel-tool --help     command-line access: XML, records, loaders, barcodes, identity
TEXT
