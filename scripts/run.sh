#!/usr/bin/env bash
# Installs what is missing, builds everything, and starts the test station
# against a local demonstration portal: epm-server on loopback (its database
# is created with the demonstration factory on the first run), then
# ostrel-host with the station plug-in on the simulated FPGA bench that matches
# the demonstration portal. Closing the station stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j 2

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat <<TEXT

Built into build/. There is no display (DISPLAY and WAYLAND_DISPLAY are not
set), so the station cannot be shown. Run this command from a desktop
session, or over ssh -X. Without a window:
  build/bin/ostrel-tool --help     command-line access: XML, records, loaders, barcodes, identity
TEXT
  exit 0
fi

data="${XDG_DATA_HOME:-$HOME/.local/share}/ostrel"
database="$data/portal.db"
port="${OSTREL_PORTAL_PORT:-8750}"
mkdir -p "$data"
if [ ! -f "$database" ]; then
  echo "Creating the demonstration portal in $database"
  build/bin/epm-server --db "$database" --init-demo --passwords-file "$database.passwords"
  echo "The demonstration accounts and their passwords are in $database.passwords"
fi

build/bin/epm-server --db "$database" --listen "127.0.0.1:$port" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT

# The portal answers once it listens; give up when the server has ended.
until (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "epm-server did not start (is port $port in use? set OSTREL_PORTAL_PORT)" >&2
    exit 1
  fi
  sleep 0.2
done

# The station's FPGA flow library simulates the boards of this bench file and
# keeps what the devices received in the state folder.
export OSTREL_BENCH="${OSTREL_BENCH:-$PWD/platform/fpga/demo-bench.json}"
export OSTREL_BENCH_STATE="${OSTREL_BENCH_STATE:-${XDG_STATE_HOME:-$HOME/.local/state}/ostrel/bench}"

echo "Portal at 127.0.0.1:$port; sign in with an account from $database.passwords"
echo "FPGA bench $OSTREL_BENCH; what the devices received: build/bin/ostrel-tool bench journal"
build/bin/ostrel-host --portal "127.0.0.1:$port"
