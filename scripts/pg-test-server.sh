#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests (and for experiments):
#
#   scripts/pg-test-server.sh start DIR   make a fresh cluster and start it
#   scripts/pg-test-server.sh stop DIR    stop it and remove its files
#   scripts/pg-test-server.sh uri DIR     print a connection URI for it
#   scripts/pg-test-server.sh halt DIR    stop it at once, as a crash would
#                                         (pg_ctl stop -m immediate), keeping it
#   scripts/pg-test-server.sh resume DIR  start a halted server again
#
# The cluster, its log and its socket live in a folder of its own under /tmp
# (a socket's path may not be longer than about 107 bytes, so not under DIR).
# DIR/server.env records where, for `stop` and for the tests
# (tests/support/testserver.cpp reads it). The server listens on that socket
# only (no TCP port), its superuser is "kivcards" and local connections need
# no password. Run as root, the cluster is made and run as the unprivileged
# user "nobody", since PostgreSQL refuses to run as root; root still reaches
# the socket.
#
# `start` on a DIR that holds a server from an earlier run (a killed test run)
# stops and removes that one first; `stop` when nothing runs does nothing.
# `stop` keeps the server's log as DIR/server.log.
set -euo pipefail

readonly superuser=kivcards
readonly port=5432
readonly run_as_root_user=nobody

die() {
  echo "pg-test-server.sh: $*" >&2
  exit 1
}

usage() {
  echo "usage: $0 start|stop|uri|halt|resume DIR" >&2
  exit 2
}

# The folder of the newest PostgreSQL server programs.
find_bindir() {
  local dir found=""
  for dir in $(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V); do
    if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then
      found=$dir
    fi
  done
  [ -n "$found" ] || die "no PostgreSQL server programs (initdb, pg_ctl) under /usr/lib/postgresql/*/bin;" \
    "install the Debian package postgresql (scripts/setup-deps.sh does)"
  echo "$found"
}

# Runs a command as the server's user: "nobody" when we are root, else us.
as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid="$(id -u "$run_as_root_user")" --regid="$(id -g "$run_as_root_user")" --clear-groups -- "$@"
  else
    "$@"
  fi
}

# Reads DIR/server.env into the variables base, data, socket_dir, port_recorded, pid.
read_record() {
  local record=$1/server.env key value
  base="" data="" socket_dir="" port_recorded="" pid=""
  [ -f "$record" ] || return 1
  while IFS='=' read -r key value; do
    case $key in
      base) base=$value ;;
      data) data=$value ;;
      socket_dir) socket_dir=$value ;;
      port) port_recorded=$value ;;
      pid) pid=$value ;;
    esac
  done <"$record"
  [ -n "$base" ]
}

# Whether a path is one of the folders `start` makes (so never removes anything else).
is_our_folder() {
  [[ $1 =~ ^/tmp/kivcards-pg\.[A-Za-z0-9]+$ ]]
}

# Stops the server DIR records, if any, and removes its folder and the record.
stop_server() {
  local dir=$1 bindir
  if ! read_record "$dir"; then
    rm -f "$dir/server.env"
    return 0
  fi
  if [ -f "$data/postmaster.pid" ]; then
    bindir=$(find_bindir)
    (
      cd /
      as_server_user "$bindir/pg_ctl" stop -D "$data" -m fast -w -t 30 >/dev/null 2>&1 \
        || as_server_user "$bindir/pg_ctl" stop -D "$data" -m immediate -w -t 30 >/dev/null 2>&1 \
        || true
    )
  fi
  # The cluster's folder gone (removed under a running server) or pg_ctl
  # failed: the postmaster that start recorded, if it is still that one.
  if [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "$data"; then
    kill -QUIT "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      [ -e "/proc/$pid" ] || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  if is_our_folder "$base"; then
    [ -f "$base/server.log" ] && cp "$base/server.log" "$dir/server.log" 2>/dev/null || true
    rm -rf "$base"
  fi
  rm -f "$dir/server.env"
}

start_server() {
  local dir=$1 bindir started
  started=$(date +%s.%N)
  bindir=$(find_bindir)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  stop_server "$dir"
  rm -f "$dir/server.log"

  base=$(mktemp -d /tmp/kivcards-pg.XXXXXXXX)
  data=$base/data
  socket_dir=$base
  if [ "$(id -u)" -eq 0 ]; then
    id -u "$run_as_root_user" >/dev/null 2>&1 || { rm -rf "$base"; die "no user $run_as_root_user to run the server as"; }
    chown "$run_as_root_user:$(id -gn "$run_as_root_user")" "$base"
  fi
  chmod 700 "$base"
  # Recorded before the server starts, so that `stop` cleans up after a start
  # that failed half way.
  printf 'base=%s\ndata=%s\nsocket_dir=%s\nport=%s\nuser=%s\n' "$base" "$data" "$socket_dir" "$port" "$superuser" \
    >"$dir/server.env"

  cd /   # the server's user may not be allowed into the current folder
  if ! as_server_user "$bindir/initdb" -D "$data" -U "$superuser" -E UTF8 --locale=C.UTF-8 \
      --auth-local=trust --auth-host=reject --no-sync --no-instructions >"$base/initdb.log" 2>&1; then
    cat "$base/initdb.log" >&2
    stop_server "$dir"
    die "initdb failed"
  fi
  # Local socket connections only, without a password.
  echo "local all all trust" | as_server_user tee "$data/pg_hba.conf" >/dev/null
  # A server for tests: nothing has to survive a crash, so nothing is synced.
  as_server_user tee -a "$data/postgresql.conf" >/dev/null <<EOF

# Test server (scripts/pg-test-server.sh)
listen_addresses = ''
port = $port
unix_socket_directories = '$socket_dir'
max_connections = 200
shared_buffers = 128MB
fsync = off
synchronous_commit = off
full_page_writes = off
wal_level = minimal
max_wal_senders = 0
max_wal_size = 1GB
checkpoint_timeout = 30min
jit = off
huge_pages = off
timezone = 'UTC'
log_timezone = 'UTC'
EOF

  if ! as_server_user "$bindir/pg_ctl" start -D "$data" -l "$base/server.log" -w -t 60 -s; then
    echo "pg-test-server.sh: the server did not start; its log (kept as $dir/server.log):" >&2
    cat "$base/server.log" >&2 || true
    stop_server "$dir"
    exit 1
  fi
  pid=$(head -n 1 "$data/postmaster.pid")
  echo "pid=$pid" >>"$dir/server.env"
  echo "PostgreSQL $(basename "$(dirname "$bindir")") running as $(as_server_user id -un), pid $pid," \
    "socket in $socket_dir (started in $(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }') s)"
}

print_uri() {
  local dir=$1
  read_record "$dir" || die "no test server recorded in $dir (start one: $0 start $dir)"
  echo "postgresql:///postgres?host=$socket_dir&port=$port_recorded&user=$superuser"
}

# Stops the server DIR records at once, keeping its cluster for `resume`.
halt_server() {
  local bindir
  read_record "$1" || die "no test server recorded in $1"
  bindir=$(find_bindir)
  (cd / && as_server_user "$bindir/pg_ctl" stop -D "$data" -m immediate -w -t 30 -s)
}

resume_server() {
  local bindir
  read_record "$1" || die "no test server recorded in $1"
  bindir=$(find_bindir)
  (cd / && as_server_user "$bindir/pg_ctl" start -D "$data" -l "$base/server.log" -w -t 60 -s)
  pid=$(head -n 1 "$data/postmaster.pid")
  sed -i "s/^pid=.*/pid=$pid/" "$1/server.env"
}

[ $# -eq 2 ] || usage
case $1 in
  start) start_server "$2" ;;
  stop) [ -d "$2" ] && stop_server "$(cd "$2" && pwd)" ; true ;;
  uri) print_uri "$2" ;;
  halt) halt_server "$(cd "$2" && pwd)" ;;
  resume) resume_server "$(cd "$2" && pwd)" ;;
  *) usage ;;
esac
