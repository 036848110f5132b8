#!/usr/bin/env bash
# Developer entry point, self-sufficient on a new Debian 12 machine.
#   tools/dev.sh run    install packages, build, start the private PostgreSQL
#                       cluster with the demo database and start the host program
#   tools/dev.sh test   install packages, build and run the whole test suite
#   tools/dev.sh build  install packages and build only
# Runs as root, or as a user with sudo (used for apt-get only).
# INV_BUILD_DIR, INV_BUILD_TYPE, INV_JOBS: build folder, type and jobs;
# INV_WERROR=ON: compiler warnings are errors (CI).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${INV_BUILD_DIR:-$here/build}
cmd=${1:-run}

packages=(
  g++ cmake make pkg-config ccache git dpkg-dev
  qt6-base-dev libgl-dev
  postgresql libpq-dev
  libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libxlsxwriter-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core xvfb xauth locales
  poppler-utils python3-openpyxl
  libzint-dev zbar-tools
  libqt6sql6-sqlite
  clang-format
)

sudo_cmd() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# A second language for the server's messages: the tests check that errors
# are understood by their codes, not by the server's English wording.
install_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^es_ES\.utf-\?8$'; then
    sudo_cmd localedef -i es_ES -f UTF-8 es_ES.UTF-8
  fi
}

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -ne 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd apt-get update -q
    sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  fi
  install_locale
}

build_all() {
  # The build type is chosen when the folder is first configured (or asked for).
  local type=()
  if [ ! -f "$build/CMakeCache.txt" ] || [ -n "${INV_BUILD_TYPE:-}" ]; then
    type=(-DCMAKE_BUILD_TYPE="${INV_BUILD_TYPE:-Debug}")
  fi
  # INV_WERROR=ON (CI) builds with warnings as errors; unset keeps the folder's choice.
  cmake -S "$here" -B "$build" "${type[@]}" ${INV_WERROR:+-DINV_WERROR="$INV_WERROR"} >/dev/null
  cmake --build "$build" -j"${INV_JOBS:-2}"
}

run_demo() {
  local dir=${INV_DEMO_DIR:-/tmp/inv-pg} port=${INV_DEMO_PORT:-54320}
  local webhook_port=${INV_DEMO_WEBHOOK_PORT:-8089}
  "$here/tools/pgcluster.sh" start --dir "$dir" --port "$port"
  local admin="host=$dir port=$port user=postgres dbname=postgres"
  # A new demo database is installed with the demo data; one kept from an
  # earlier run is upgraded to this checkout's version (nothing when current).
  local database="host=$dir port=$port user=postgres dbname=inventario"
  if ! psql -X -At "$admin" -c "select 1 from pg_database where datname = 'inventario'" | grep -q 1; then
    psql -X -q "$admin" -c "create database inventario"
    INVENTARIO_WEBHOOK_URL=http://127.0.0.1:$webhook_port/api \
      "$here/hostdb/inventario-db" install "$database" --demo
  else
    "$here/hostdb/inventario-db" upgrade "$database"
  fi
  # The demo ERP: receives the inventory postings and prints them.
  local receiver="$build/tools/webhook_receiver/webhook-receiver"
  if [ -x "$receiver" ] && ! (exec 3<>/dev/tcp/127.0.0.1/$webhook_port) 2>/dev/null; then
    "$receiver" --port "$webhook_port" >"$dir.webhook.log" 2>&1 &
    echo $! >"$dir.webhook.pid"
    echo "demo webhook receiver on 127.0.0.1:$webhook_port, requests in $dir.webhook.log"
  fi
  local conn="host=$dir port=$port dbname=inventario user=inventario password=inventario"
  echo "demo database: $conn"
  local host_bin="$build/bin/inventario-host"
  if [ ! -x "$host_bin" ]; then
    echo "the host program was not found at $host_bin" >&2
    exit 1
  fi
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "no display: starting the host under Xvfb"
    exec xvfb-run -a -s "-screen 0 1280x900x24" "$host_bin" "$conn"
  fi
  exec "$host_bin" "$conn"
}

case "$cmd" in
  build) install_packages; build_all ;;
  run) install_packages; build_all; run_demo ;;
  test)
    install_packages
    build_all
    cd "$build"
    ctest --output-on-failure -j"${INV_JOBS:-2}" --timeout 600
    ;;
  *) echo "usage: tools/dev.sh run|test|build" >&2; exit 2 ;;
esac
