#!/usr/bin/env bash
# A private PostgreSQL server for the portal tests, in a folder of its own:
#   private-postgres.sh start DIR EPM_SERVER   makes a cluster in DIR/data,
#       starts it listening on the Unix socket in DIR only (no TCP port), and
#       creates the database "ostrel_demo" holding the demonstration factory
#       (its passwords in DIR/demo.passwords) for the tests to copy
#   private-postgres.sh stop DIR               stops that server, removes DIR
# Clients connect with host=DIR user=ostrel (trust over the socket, which only
# the folder's owner and root can reach). As root the server runs as the
# unprivileged user nobody, who then owns DIR. Nothing system-wide is started
# or read: the Debian cluster is left alone.
set -euo pipefail

usage() {
  echo "usage: $0 start DIR EPM_SERVER | stop DIR" >&2
  exit 2
}

[ $# -ge 2 ] || usage
action=$1
dir=$2
case "$dir" in
  /*) ;;
  *) echo "$0: DIR must be an absolute path" >&2; exit 2 ;;
esac

bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop > /dev/null || true
  fi
  rm -rf "$dir"
}

case "$action" in
  start)
    [ $# -eq 3 ] || usage
    stop
    mkdir -m 0700 "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$dir"; fi
    as_owner "$bin/initdb" -D "$dir/data" -U ostrel -A trust -E UTF8 --locale=C.UTF-8 \
      > "$dir/initdb.log"
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c max_connections=200" \
      start > /dev/null
    "$bin/psql" -X -q -h "$dir" -U ostrel -d postgres -c 'CREATE DATABASE ostrel_demo'
    "$3" --db "postgresql:///ostrel_demo?host=$dir&user=ostrel" --init-demo \
      --passwords-file "$dir/demo.passwords" > /dev/null
    ;;
  stop) stop ;;
  *) usage ;;
esac
