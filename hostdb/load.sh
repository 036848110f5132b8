#!/bin/sh
# load.sh CONNINFO [--demo]
# Loads the host database into the database CONNINFO names: every sql/*.sql in
# name order, then with --demo every demo/*.sql. Each file runs in one
# transaction; the first failing file stops the load and is named.
# The demo login's password comes from INVENTARIO_PASSWORD (default: the demo
# value "inventario").
set -eu

usage() {
    echo "usage: load.sh CONNINFO [--demo]" >&2
    exit 2
}

[ $# -ge 1 ] || usage
conninfo=$1
shift
demo=0
while [ $# -gt 0 ]; do
    case "$1" in
        --demo) demo=1 ;;
        *) usage ;;
    esac
    shift
done

here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)

# The files are UTF-8. Notices (e.g. "role is already a member") are noise.
PGCLIENTENCODING=UTF8
PGOPTIONS="${PGOPTIONS:-} -c client_min_messages=warning"
export PGCLIENTENCODING PGOPTIONS

load_dir() {
    [ -d "$1" ] || return 0
    # Plain byte order of the NNN_ prefixes, whatever the locale.
    { LC_ALL=C ls -1 "$1" | grep '\.sql$' || true; } >"$list"
    while IFS= read -r name; do
        if ! psql -X -q -v ON_ERROR_STOP=1 --single-transaction -d "$conninfo" -f "$1/$name" >/dev/null </dev/null; then
            echo "load.sh: failed loading $1/$name" >&2
            exit 1
        fi
    done <"$list"
}

list=$(mktemp)
trap 'rm -f "$list"' EXIT

load_dir "$here/sql"
if [ "$demo" = 1 ]; then
    load_dir "$here/demo"
fi
