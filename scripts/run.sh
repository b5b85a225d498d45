#!/usr/bin/env bash
# Installs what is missing, builds everything, and starts the test station
# against a local demonstration portal: epm-server on loopback (its database
# is created with the demonstration factory on the first run), then
# ostrel-host with the station plug-in on the simulated FPGA bench and the
# simulated 1-Wire port that match the demonstration portal. The sign-in
# dialog offers the portal's operator account. Closing the station stops the
# server.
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

# The 1-Wire port: four QB-KX2 identity chips of batch AB-0000012 (two of
# them registered on the portal below, two waiting for "Register Board"), a
# TB-BIST test board chip of batch AB-0000031 and a blank chip.
onewire="$data/onewire-port.json"
registered="$data/onewire-registered"
if [ ! -f "$onewire" ]; then
  kx2=$(build/bin/ostrel-tool identity encode QB-KX2 12 1)
  bist=$(build/bin/ostrel-tool identity encode TB-BIST 31 1)
  build/bin/onewire-sim init "$onewire.new" --force
  : >"$registered"
  for serial in 0A1B2C3D11 0A1B2C3D12; do
    build/bin/onewire-sim add "$onewire.new" ds2406 --serial "$serial" --write 0 "$kx2" >>"$registered"
  done
  for serial in 0A1B2C3D13 0A1B2C3D14; do
    build/bin/onewire-sim add "$onewire.new" ds2406 --serial "$serial" --write 0 "$kx2" >/dev/null
  done
  build/bin/onewire-sim add "$onewire.new" ds2406 --serial 0A1B2C3D31 --write 0 "$bist" >/dev/null
  build/bin/onewire-sim add "$onewire.new" ds2406 --serial 0A1B2C3D41 >/dev/null
  mv "$onewire.new" "$onewire"
fi
export OSTREL_ONEWIRE_PORT="$onewire"

# Registers the chips listed in $registered as QB-KX2 boards of batch
# AB-0000012 (those of the demonstration board 0900000A1B2C3D01), signed in as
# the demonstration operator. The password goes to curl on its standard
# input, never on a command line. A board registered already stays as it is.
register_demo_boards() {
  local address="http://127.0.0.1:$port/epm/v1" password answer token details kind batch rom
  password=$(awk '$2 == "operator" { print $3; exit }' "$database.passwords" 2>/dev/null) || return 0
  [ -n "$password" ] || return 0
  answer=$(printf 'user = "operator:%s"\n' "$password" | curl -s -K - --data '' "$address/signin")
  token=$(printf '%s' "$answer" | sed -n 's:.*<SessionToken>\([0-9A-Fa-f]*\)</SessionToken>.*:\1:p')
  [ -n "$token" ] || { echo "The demonstration operator could not sign in: $answer" >&2; return 0; }
  bearer() { printf 'header = "Authorization: Bearer %s"\n' "$token"; }
  details=$(bearer | curl -s -K - -H 'Content-Type: text/plain' --data 0900000A1B2C3D01 \
    "$address/boarddetails")
  kind=$(printf '%s' "$details" | sed -n 's:.*<BoardKindGUID>\(.*\)</BoardKindGUID>.*:\1:p' | head -1)
  batch=$(printf '%s' "$details" | sed -n 's:.*<BoardBatchGUID>\(.*\)</BoardBatchGUID>.*:\1:p' | head -1)
  while read -r rom; do
    [ -n "$rom" ] && [ -n "$kind" ] && [ -n "$batch" ] || continue
    bearer | curl -s -o /dev/null -K - -H 'Content-Type: text/xml' --data \
      "<EPM_Board><UniqueID>$rom</UniqueID><BoardInstanceName>$rom</BoardInstanceName><BoardKindGUID>$kind</BoardKindGUID><BoardBatchGUID>$batch</BoardBatchGUID><ComputerName>$(hostname)</ComputerName></EPM_Board>" \
      "$address/boards"
  done <"$registered"
  bearer | curl -s -o /dev/null -K - --data '' "$address/signout"
}
register_demo_boards

echo "Portal at 127.0.0.1:$port; the sign-in dialog offers the operator account of $database.passwords"
echo "FPGA bench $OSTREL_BENCH; what the devices received: build/bin/ostrel-tool bench journal"
echo "1-Wire port $OSTREL_ONEWIRE_PORT; its chips: build/bin/onewire-sim list $OSTREL_ONEWIRE_PORT"
build/bin/ostrel-host --portal "127.0.0.1:$port" --demo-accounts "$database.passwords"
