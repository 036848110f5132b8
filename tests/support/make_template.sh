#!/usr/bin/env bash
# make_template.sh DIR PORT SOURCE_DIR
# Starts the private test cluster and makes sure the template database for
# the current hostdb/ exists (a fresh install by hostdb/inventario-db).
# Templates and suite databases are named after a hash of hostdb/, so runs
# over different schema versions never share data; the suite databases of
# this version start empty in every run.
set -euo pipefail
dir=$1 port=$2 src=$3
"$src/tools/pgcluster.sh" start --dir "$dir" --port "$port" --test
exec 9>"$dir/template.lock"
flock 9
conn="host=$dir port=$port user=postgres dbname=postgres"
q() { psql -X -q -At "$conn" -c "$1"; }
hash=$(cat "$src"/hostdb/inventario-db "$src"/hostdb/steps/*.sql "$src"/hostdb/sql/*.sql | sha1sum | cut -c1-10)
tpl="inv_tpl_$hash"
if [ -z "$(q "select 1 from pg_database where datname = '$tpl'")" ]; then
  q "drop database if exists ${tpl}_load with (force)"
  q "create database ${tpl}_load"
  "$src/hostdb/inventario-db" install "host=$dir port=$port user=postgres dbname=${tpl}_load" >/dev/null
  q "alter database ${tpl}_load rename to $tpl"
  q "update pg_database set datistemplate = true where datname = '$tpl'"
fi
# The demo login, before tests install the demo into databases of their own
# at once: roles are the cluster's, and two creating it together collide.
psql -X -q -v ON_ERROR_STOP=1 -d "$conn" -f "$src/hostdb/demo/005_login.sql" >/dev/null
echo "$hash" > "$dir/template.current"
# Fresh suite databases for this run; older versions go when nobody uses them.
for db in $(q "select datname from pg_database where datname like 't\_${hash}\_%'"); do
  q "drop database \"$db\"" >/dev/null 2>&1 || true
done
for db in $(q "select datname from pg_database where (datname like 'inv\_tpl\_%' or datname like 't\_%') and datname not like '%${hash}%'"); do
  q "update pg_database set datistemplate = false where datname = '$db'" >/dev/null 2>&1 || true
  q "drop database \"$db\"" >/dev/null 2>&1 || true
done
echo "template $tpl ready"
