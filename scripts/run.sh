#!/usr/bin/env bash
# Installs what is needed, builds, creates the database file if it is absent, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default -G "Unix Makefiles" >/dev/null
cmake --build build -j"$(nproc)"
bin="$PWD/build/bin"

random_text() { head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c "$1"; }

if [ ! -f "$bin/settings.ini" ]; then
    (umask 077
     cat > "$bin/settings.ini" <<INI
# Orvane Admin Panel settings. DbPassword and FcmServerKey are secrets: keep this file private.
ServiceHost=127.0.0.1:8443
DbPassword=$(random_text 10)
FcmServerKey=$(random_text 152)
INI
    )
    chmod 600 "$bin/settings.ini"
    echo "Wrote $bin/settings.ini"
fi

if [ ! -f "$bin/Ferrow12.mdb" ]; then
    "$bin/orvane-createdb"
fi

exec "$bin/orvane-admin"
