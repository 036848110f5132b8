#!/usr/bin/env bash
# package_test.sh SOURCE_DIR BUILD_DIR CLUSTER_CONNINFO
# The Debian packages as an administrator uses them: built by cpack from this
# build folder, installed by dpkg (root only), the installed inventario-db
# installing a new demo database in the test cluster, and the installed host
# starting under Xvfb on it, with the source and build folders out of sight
# so that nothing of them is used.
set -euo pipefail
src=$1 build=$2 admin=$3
if [ "$(id -u)" != 0 ]; then
    echo "SKIPPED: installing the packages takes root (dpkg -i); as root this test builds, installs and runs them"
    exit 77
fi

# One package test at a time on this machine (dpkg has one database).
exec 9>/tmp/inventario-pacotes.lock
flock 9

tmp=$(mktemp -d)
db=t_pacote
conn=$(sed "s/dbname=[^ ]*/dbname=$db/" <<<"$admin")
host_conn=$(sed "s/user=[^ ]*/user=inventario password=inventario/" <<<"$conn")
packages=(inventario inventario-estacao inventario-db)
installed_before=()
for p in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then installed_before+=("$p"); fi
done
cleanup() {
    psql -X -q -d "$admin" -c "drop database if exists $db with (force)" >/dev/null 2>&1 || true
    local remove=()
    for p in "${packages[@]}"; do
        [[ " ${installed_before[*]} " == *" $p "* ]] || remove+=("$p")
    done
    [ ${#remove[@]} -eq 0 ] || dpkg --purge "${remove[@]}" >/dev/null 2>&1 || true
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

# --- the packages -------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$tmp/deb" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
deb() {
    local f
    f=$(ls "$tmp/deb/$1"_*.deb 2>/dev/null | head -1)
    [ -n "$f" ] || fail "no package $1 among: $(ls "$tmp/deb")"
    echo "$f"
}
# package, field, what it must hold
expect_field() {
    local value
    value=$(dpkg-deb -f "$(deb "$1")" "$2")
    grep -Eq -- "$3" <<<"$value" || fail "$1: $2 is '$value', expected $3"
}
# package, files it must hold
expect_files() {
    local p=$1 list
    shift
    list=$(dpkg-deb -c "$(deb "$p")" | awk '{print $6}')
    for f in "$@"; do
        grep -qx -- ".$f" <<<"$list" || fail "$p does not hold $f; it holds:
$list"
    done
}
expect_field inventario Architecture "^$arch\$"
expect_field inventario Depends 'fonts-dejavu-core'
expect_field inventario Depends 'libqt6widgets6'
expect_field inventario Depends 'libqt6printsupport6'
expect_field inventario Depends 'libpq5'
expect_field inventario Depends 'libcurl4'
expect_files inventario /usr/bin/inventario-host "/usr/lib/$multiarch/inventario/libinventario.so"
expect_field inventario-estacao Depends 'fonts-dejavu-core'
expect_field inventario-estacao Depends 'libzint'
expect_field inventario-estacao Depends 'libqt6sql6-sqlite'
expect_field inventario-estacao Depends 'libqt6sql6'
expect_files inventario-estacao /usr/bin/inventario-estacao /usr/bin/inventario-contagem /usr/bin/inventario-etiquetas /usr/bin/webhook-receiver
expect_field inventario-db Architecture '^all$'
expect_field inventario-db Depends 'postgresql-client-15 \| postgresql-client \(>= 15\)'
expect_files inventario-db /usr/bin/inventario-db /usr/share/inventario/hostdb/steps/001_base.sql \
    /usr/share/inventario/hostdb/steps/002_estacao.sql /usr/share/inventario/hostdb/sql/200_estacao.sql \
    /usr/share/inventario/hostdb/sql/150_pkg_inventario.sql /usr/share/inventario/hostdb/demo/070_inventarios.sql \
    /usr/share/inventario/hostdb/privilegios.txt
echo "packages: $(cd "$tmp/deb" && ls ./*.deb | tr '\n' ' ')"

# Declared dependencies not installed make dpkg refuse.
dpkg -i "$tmp"/deb/*.deb >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -i"; }

# --- used from the installed files only ------------------------------------------
psql -X -q -d "$admin" -c "drop database if exists $db with (force)" -c "create database $db" >/dev/null
cat >"$tmp/installed.sh" <<EOF
set -euo pipefail
cd /
echo "--- inventario-db install --demo"
/usr/bin/inventario-db install '$conn' --demo
echo "--- inventario-db status"
/usr/bin/inventario-db status '$conn'
echo "--- inventario-estacao"
QT_QPA_PLATFORM=offscreen /usr/bin/inventario-estacao --help | head -1
echo "--- inventario-host"
env -u INVENTARIO_LIB -u DISPLAY -u WAYLAND_DISPLAY INVENTARIO_HOST_CHECK=1 QT_QPA_PLATFORM=xcb \
    timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" /usr/bin/inventario-host '$host_conn'
EOF
if unshare -m true 2>/dev/null; then
    # The build folder, then the source folder (which may hold it) hidden.
    out=$(unshare -m bash -c 'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && exec bash "$3"' \
        hide "$build" "$src" "$tmp/installed.sh" 2>&1) || { echo "$out"; fail "the installed programs"; }
    echo "(source and build folders hidden)"
else
    echo "(no mount namespace here: the source and build folders stay visible)"
    out=$(bash "$tmp/installed.sh" 2>&1) || { echo "$out"; fail "the installed programs"; }
fi
echo "$out"
grep -q "loaded the demo data" <<<"$out" || fail "no demo installed"
grep -qx "current" <<<"$out" || fail "status does not say current"
grep -qF "inventario-host check: module /usr/lib/$multiarch/inventario/libinventario.so" <<<"$out" ||
    fail "the host did not load the installed module"
grep -q "inventario-host check: main window shown, register Inventário" <<<"$out" || fail "the host did not start"
grep -q "^Usage: /usr/bin/inventario-estacao" <<<"$out" || fail "the installed station does not start"
echo "packages installed and working"
