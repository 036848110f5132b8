#!/usr/bin/env bash
# Private PostgreSQL cluster for the demo and the tests.
#   pgcluster.sh start|stop|status|conninfo [--dir DIR] [--port PORT] [--test]
# The cluster lives in DIR (data in DIR/data, socket in DIR, log in DIR/log),
# never in the system cluster. PostgreSQL refuses to run as root, so as root it
# runs as the postgres system user. --test turns durability off (fsync etc.).
set -euo pipefail

cmd=${1:-status}; shift || true
dir=/tmp/inv-pg
port=54320
test_mode=0
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) dir=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --test) test_mode=1; shift ;;
    *) echo "pgcluster: unknown option $1" >&2; exit 2 ;;
  esac
done

bindir=""
if command -v pg_config >/dev/null 2>&1 && [ -x "$(pg_config --bindir)/initdb" ]; then
  bindir=$(pg_config --bindir)
fi
if [ -z "$bindir" ]; then
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$d/initdb" ]; then bindir=$d; break; fi
  done
fi
if [ -z "$bindir" ]; then
  echo "pgcluster: PostgreSQL server binaries not found (install the 'postgresql' package)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

data=$dir/data
conninfo="host=$dir port=$port user=postgres dbname=postgres"

is_running() {
  [ -f "$data/PG_VERSION" ] && as_owner "$bindir/pg_ctl" -D "$data" status >/dev/null 2>&1
}

case "$cmd" in
  start)
    if is_running; then
      echo "pgcluster: running ($conninfo)"
      exit 0
    fi
    mkdir -p "$dir"
    if [ "$(id -u)" = 0 ]; then
      id postgres >/dev/null 2>&1 || { echo "pgcluster: system user postgres missing (install 'postgresql')" >&2; exit 1; }
      chown postgres: "$dir"
    fi
    chmod 0755 "$dir"
    if [ ! -f "$data/PG_VERSION" ]; then
      rm -rf "$data"
      as_owner "$bindir/initdb" -D "$data" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; exit 1; }
      # The superuser logs in over the socket without a password; every other
      # role must give its password.
      as_owner sh -c "cat > '$data/pg_hba.conf'" <<HBA
local all postgres trust
local all all scram-sha-256
host  all all 127.0.0.1/32 scram-sha-256
HBA
    fi
    opts="-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c max_connections=200"
    if [ "$test_mode" = 1 ]; then
      opts="$opts -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    fi
    as_owner "$bindir/pg_ctl" -D "$data" -l "$dir/log" -w -t 60 -o "$opts" start >/dev/null \
      || { tail -n 30 "$dir/log" >&2; exit 1; }
    echo "pgcluster: started ($conninfo)"
    ;;
  stop)
    if is_running; then
      as_owner "$bindir/pg_ctl" -D "$data" -m fast -w stop >/dev/null
      echo "pgcluster: stopped"
    else
      echo "pgcluster: not running"
    fi
    ;;
  status)
    if is_running; then echo "pgcluster: running ($conninfo)"; else echo "pgcluster: not running"; exit 3; fi
    ;;
  conninfo)
    echo "$conninfo"
    ;;
  *)
    echo "usage: pgcluster.sh start|stop|status|conninfo [--dir DIR] [--port PORT] [--test]" >&2
    exit 2
    ;;
esac
