#!/usr/bin/env bash
# Makes the Debian package in a configured build folder and checks it as a user's machine would take it:
# its menu entry, its metainfo and the package itself validated, then installed with apt, the program run
# from PATH with no display, and removed again without a file left behind.
# Usage: scripts/package-check.sh BUILD_DIR
set -euo pipefail
if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
    echo "usage: $0 BUILD_DIR (a folder configured by CMake)" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
app_id=org.orvane.AdminPanel

step() { echo "== package-check: $*"; }

# cpack packs what is built; building the two programs first costs nothing when they are up to date.
cmake --build "$build_dir" --target orvane-admin orvane-createdb -j"$(nproc)" >/dev/null
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
deb="$build_dir/orvane-admin_${version}_$(dpkg --print-architecture).deb"
step "cpack: $(basename "$deb")"
rm -f "$deb"
(cd "$build_dir" && cpack -G DEB >"$build_dir/package-check-cpack.log" 2>&1) || {
    cat "$build_dir/package-check-cpack.log" >&2
    exit 1
}
[ -f "$deb" ] || { echo "cpack made no $deb" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$tmp/contents"
# The package is the program's alone: two programs in /usr/bin and nothing of the tests, benchmarks,
# the stand-in service, the screenshot tool or the fuzz targets.
programs=$(grep '^/usr/bin/.' "$tmp/contents" | sort | tr '\n' ' ')
if [ "$programs" != "/usr/bin/orvane-admin /usr/bin/orvane-createdb " ]; then
    echo "unexpected programs in the package: $programs" >&2
    exit 1
fi
for wanted in /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/$app_id.svg /usr/share/man/man1/orvane-admin.1.gz \
    /usr/share/man/man1/orvane-createdb.1.gz /usr/share/doc/orvane-admin/copyright \
    /usr/share/doc/orvane-admin/changelog.gz; do
    grep -qx "$wanted" "$tmp/contents" || { echo "missing from the package: $wanted" >&2; exit 1; }
done
if ! zcat "$tmp/root/usr/share/doc/orvane-admin/changelog.gz" | head -1 | grep -q "^orvane-admin ($version) "; then
    echo "packaging/changelog's newest entry is not for version $version" >&2
    exit 1
fi
echo "   $(grep -vc '/$' "$tmp/contents") files; $(dpkg-deb -f "$deb" Depends)"

step "desktop-file-validate $app_id.desktop"
desktop-file-validate "$tmp/root/usr/share/applications/$app_id.desktop"
step "appstreamcli validate --no-net $app_id.metainfo.xml"
appstreamcli validate --no-net "$tmp/root/usr/share/metainfo/$app_id.metainfo.xml"

step "lintian (errors fail, warnings listed)"
lintian_status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian" 2>&1 || lintian_status=$?
grep -v 'running with root privileges is not recommended' "$tmp/lintian" || true
errors=$(grep -c '^E: ' "$tmp/lintian" || true)
warnings=$(grep -c '^W: ' "$tmp/lintian" || true)
echo "   lintian: $errors errors, $warnings warnings"
[ "$lintian_status" -eq 0 ] || { echo "lintian failed ($lintian_status)" >&2; exit 1; }

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root=(sudo)
else
    step "install and remove skipped: neither root nor sudo without a password"
    exit 0
fi
# A panel installed on this machine by its user is not ours to replace or remove.
if dpkg-query -W -f='${Status}' orvane-admin 2>/dev/null | grep -qx "install ok installed"; then
    step "install and remove skipped: orvane-admin is installed here already"
    exit 0
fi

step "apt-get install $(basename "$deb")"
export DEBIAN_FRONTEND=noninteractive
# Whatever fails from here on, the package does not stay installed.
trap '"${as_root[@]}" apt-get remove -y -qq orvane-admin >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT
"${as_root[@]}" apt-get install -y -qq "$deb" >"$tmp/apt-install" 2>&1 || { cat "$tmp/apt-install" >&2; exit 1; }

step "orvane-admin --version from PATH, with no display"
[ "$(command -v orvane-admin)" = /usr/bin/orvane-admin ] || { echo "orvane-admin is not /usr/bin's" >&2; exit 1; }
said=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM orvane-admin --version)
echo "   $said"
[ "$said" = "orvane-admin $version" ] || { echo "expected: orvane-admin $version" >&2; exit 1; }
said=$(cd / && orvane-createdb --version)
[ "$said" = "orvane-createdb $version" ] || { echo "orvane-createdb --version said: $said" >&2; exit 1; }

step "apt-get remove orvane-admin"
"${as_root[@]}" apt-get remove -y -qq orvane-admin >"$tmp/apt-remove" 2>&1 || { cat "$tmp/apt-remove" >&2; exit 1; }
trap 'rm -rf "$tmp"' EXIT
if dpkg-query -W -f='${Status}' orvane-admin 2>/dev/null | grep -qx "install ok installed"; then
    echo "orvane-admin is still installed" >&2
    exit 1
fi
left=0
while read -r path; do
    case "$path" in */) continue ;; esac
    if [ -e "$path" ]; then
        echo "left behind: $path" >&2
        left=1
    fi
done <"$tmp/contents"
[ "$left" -eq 0 ] || exit 1
step "passed: $(basename "$deb") built, validated, installed, run and removed"
