#!/usr/bin/env bash
# Installs the Debian 12 packages the program, its tools and its tests need. Shared by run.sh and test.sh;
# with --tests also what only the tests and the package check use, with --fuzz what the fuzz targets use
# (scripts/fuzz.sh).
set -euo pipefail

packages=(
    cmake g++ make pkg-config ccache clang-tidy
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qt6-charts-dev libqt6opengl6-dev
    libsqlcipher-dev
    libxlsxwriter-dev
    libsimdjson-dev
    libssl-dev
    openssl
    # The system keyring keeps the local file's key: QtKeychain, which loads libsecret at run time.
    qtkeychain-qt6-dev libsecret-1-0
    fonts-crosextra-carlito
)
for arg in "$@"; do
    case "$arg" in
        # pdftotext and pdfinfo read back the printed lists; unzip reads back the Excel workbooks.
        # dpkg-dev (dpkg-shlibdeps) and file give the package its library dependencies; lintian,
        # desktop-file-utils and appstream check the package, its menu entry and its metainfo.
        # gnome-keyring and dbus give the keyring tests a real Secret Service in a private session
        # (tests/support/with-keyring.sh); libsecret-tools (secret-tool) looks into it by hand.
        # dbus-daemon runs the private session bus on which the new-order notices reach the test's own
        # notification service.
        --tests) packages+=(poppler-utils unzip dpkg-dev file lintian desktop-file-utils appstream
                            gnome-keyring dbus dbus-daemon libsecret-tools) ;;
        # The fuzz targets: clang with its fuzzer and sanitizer runtimes, llvm-symbolizer for stacks.
        --fuzz) packages+=(clang-14 libclang-rt-14-dev llvm-14) ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    apt_get=(apt-get)
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    apt_get=(sudo apt-get)
else
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Run this script as root (or with sudo), or install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
