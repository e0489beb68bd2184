#!/bin/sh
# package_test.sh CPACK CPACK_CONFIG WORK: makes the package, checks what it holds and lintian's verdict, and, run as
# root, installs it into a throw-away root whose dpkg database is a copy of this machine's (so its Depends are
# checked against what is installed here), runs the installed programs from there and removes it again.
set -eu
cpack=$1
config=$2
work=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    fail "cpack could not make the package"
}
set -- "$work"/out/corvane-elisa_*_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one corvane-elisa_VERSION_ARCH.deb, found: $*"
deb=$1
echo "package: $deb"

# Contents: everything under /usr, owned by root, and each part the program needs.
dpkg-deb -c "$deb" >"$work/contents" || fail "dpkg-deb cannot list $deb"
outside=$(awk '{print $6}' "$work/contents" | grep -v -e '^\./$' -e '^\./usr/' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
owners=$(awk '$2 != "root/root" {print $6}' "$work/contents")
[ -z "$owners" ] || fail "not owned by root: $owners"
for path in usr/bin/corvane-elisa usr/bin/corvane-elisa-cli usr/bin/corvane-elisa-reader-sim \
    "usr/lib/[^ ]*corvane-elisa/libcorvane_qc_charts.so" \
    usr/share/applications/corvane-elisa.desktop usr/share/metainfo/com.corvane.elisa.metainfo.xml \
    usr/share/mime/packages/corvane-elisa.xml usr/share/icons/hicolor/scalable/apps/corvane-elisa.svg \
    usr/share/icons/hicolor/scalable/mimetypes/application-x-corvane-experiment.svg \
    usr/share/icons/hicolor/scalable/mimetypes/application-x-corvane-template.svg \
    usr/share/man/man1/corvane-elisa.1.gz usr/share/man/man1/corvane-elisa-cli.1.gz \
    usr/share/man/man1/corvane-elisa-reader-sim.1.gz usr/share/doc/corvane-elisa/copyright \
    usr/share/doc/corvane-elisa/changelog.gz usr/share/doc/corvane-elisa/examples/sp-example.ezz; do
    grep -q " \./$path\$" "$work/contents" || fail "the package lacks /$path"
done

# Depends: what the links need (dpkg-shlibdeps) and the plugins Qt loads.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in libqt6core6 libqt6widgets6 libqt6charts6 qt6-qpa-plugins libqt6sql6-sqlite libc6; do
    echo "$depends" | grep -q "$need" || fail "Depends lacks $need"
done

command -v lintian >/dev/null || fail "lintian is not installed (apt-get install lintian)"
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log"
    fail "lintian reports errors"
}
cat "$work/lintian.log"

if [ "$(id -u)" -ne 0 ]; then
    echo "not root: the package is not installed"
    exit 0
fi

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" "$root/var/log"
cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
dpkg --root="$root" --log="$work/dpkg.log" -i "$deb" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    fail "dpkg cannot install the package (Depends not met by this machine?)"
}
bin=$root/usr/bin

# Every program and module finds its libraries on this machine, none looks into the build tree.
for elf in "$bin"/corvane-elisa "$bin"/corvane-elisa-cli "$bin"/corvane-elisa-reader-sim \
    "$root"/usr/lib/*/corvane-elisa/*.so "$root"/usr/lib/corvane-elisa/*.so; do
    [ -e "$elf" ] || continue
    missing=$(ldd "$elf" | grep 'not found' || true)
    [ -z "$missing" ] || fail "$elf: $missing"
    if readelf -d "$elf" | grep -q -e RPATH -e RUNPATH; then
        fail "$elf carries a library search path"
    fi
done

home=$work/home
mkdir -p "$home/tmp" "$home/run"
chmod 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp"
unset DISPLAY WAYLAND_DISPLAY
example=$root/usr/share/doc/corvane-elisa/examples/sp-example.ezz

version=$("$bin/corvane-elisa-cli" --version) || fail "corvane-elisa-cli --version failed"
echo "$version" | grep -q '^corvane-elisa-cli [0-9]' || fail "unexpected version text: $version"
"$bin/corvane-elisa" --version | grep -q '^corvane-elisa [0-9]' || fail "corvane-elisa --version failed"
"$bin/corvane-elisa-cli" calc "$example" --json >"$work/calc.json" || fail "calc of the shipped example failed"
for expected in '"S1"' '"S2"'; do
    grep -q "$expected" "$work/calc.json" || fail "calc of the shipped example lacks $expected: $(cat "$work/calc.json")"
done

# The window: it runs once it answers a file handed over by a second start, which then ends at once.
"$bin/corvane-elisa" >"$work/window.log" 2>&1 &
window=$!
tries=0
until [ -n "$(find "$home/tmp" "$home/run" -type s 2>/dev/null)" ]; do
    kill -0 "$window" 2>/dev/null || {
        cat "$work/window.log"
        fail "the installed program ended on its own"
    }
    tries=$((tries + 1))
    [ $tries -le 600 ] || fail "the installed program never listened for files"
    sleep 0.2
done
timeout 120 "$bin/corvane-elisa" "$example" >>"$work/window.log" 2>&1 || {
    kill "$window" 2>/dev/null
    cat "$work/window.log"
    fail "the running window did not take the example"
}
kill -0 "$window" 2>/dev/null || fail "the window ended after opening the example"
kill -TERM "$window"
wait "$window" || true
[ ! -e "$root/usr/bin/export" ] && [ ! -e "$root/usr/bin/import" ] || fail "the program wrote beside itself"

dpkg --root="$root" --log="$work/dpkg.log" --purge corvane-elisa >"$work/remove.log" 2>&1 || {
    cat "$work/remove.log"
    fail "dpkg cannot remove the package"
}
# dpkg takes the emptied folders too; whatever file is left stays behind.
left=$(find "$root" -path "$root/var" -prune -o ! -type d -print)
[ -z "$left" ] || fail "left after removal: $left"
rm -rf "$work"
echo "installed, ran and removed"
