#!/usr/bin/env bash
# make_template.sh DIR PORT SOURCE_DIR
# Starts the private test cluster and rebuilds the template database from
# hostdb/, dropping the per-suite clones of an earlier run.
set -euo pipefail
dir=$1 port=$2 src=$3
"$src/tools/pgcluster.sh" start --dir "$dir" --port "$port" --test
conn="host=$dir port=$port user=postgres dbname=postgres"
for db in $(psql -X -At "$conn" -c "select datname from pg_database where datname like 't\_%' or datname = 'inv_template'"); do
  psql -X -q "$conn" -c "update pg_database set datistemplate = false where datname = '$db'" >/dev/null
  psql -X -q "$conn" -c "drop database \"$db\" with (force)" >/dev/null
done
psql -X -q "$conn" -c "create database inv_template" >/dev/null
"$src/hostdb/load.sh" "host=$dir port=$port user=postgres dbname=inv_template"
psql -X -q "$conn" -c "update pg_database set datistemplate = true where datname = 'inv_template'" >/dev/null
echo "template inv_template ready"
