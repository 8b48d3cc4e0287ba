#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
# Paths relative to the checkout, and the working folder left out of the hash (debug builds write it into
# their objects), so every clone shares one compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The configure, build and test presets of one name (CMakePresets.json): ci, asan or default.
preset=${1:-ci}
build_dir=build-$preset
cmake --preset "$preset" -G "Unix Makefiles" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)"
# The program keeps to Qt and our own libraries for files, paths, locks and processes, so that nothing under
# src/ ties it to one kind of system: a POSIX-only header or call there fails the ci run. (tools/ and tests/
# may use them: the stand-in service and the tests run here only.)
check_portable() {
    # AtomicFile.cpp is left out: it syncs the written file and then its folder before it counts as saved,
    # and Qt has no call that syncs a folder (QSaveFile syncs the file only).
    local excluded='^src/platform/widgets/AtomicFile\.cpp:'
    local headers='#[[:space:]]*include[[:space:]]*<(unistd\.h|sys/[a-z_/]+\.h|fcntl\.h|pwd\.h|grp\.h|dirent\.h|termios\.h|dlfcn\.h|pthread\.h|poll\.h|spawn\.h|syslog\.h|netdb\.h|netinet/[a-z_]+\.h|arpa/[a-z_]+\.h)>'
    local calls='(^|[^.>:[:alnum:]_])(::)?(getpid|getppid|getuid|geteuid|getpwuid|getpwnam|chmod|fchmod|chown|umask|fsync|fdatasync|fork|vfork|execv|execvp|execl|execlp|waitpid|kill|flock|lockf|mkstemp|mkdtemp|realpath|readlink|symlink|unlink|mkfifo|popen|setenv|unsetenv|isatty|sysconf)[[:space:]]*\('
    local found
    found=$(grep -rnE --include='*.cpp' --include='*.h' -e "$headers" -e "$calls" src |
            grep -vE "$excluded" | grep -vE '^[^:]+:[0-9]+:[[:space:]]*(//|\*)' || true)
    if [ -n "$found" ]; then
        echo "POSIX-only headers or calls under src/ (use Qt's: QFile::setPermissions, QLockFile, QSaveFile," >&2
        echo "QCoreApplication::applicationPid, QProcess, qputenv...):" >&2
        echo "$found" >&2
        return 1
    fi
}
# The ci preset also runs clang-tidy over the files changed since main (scripts/tidy.sh --all: every file).
if [ "$preset" = ci ]; then
    check_portable
    scripts/tidy.sh "$build_dir"
    scripts/package-check.sh "$build_dir"
    # Each libFuzzer target for a minute; an input that fails becomes a regression case of the tests.
    scripts/fuzz.sh 60
fi
