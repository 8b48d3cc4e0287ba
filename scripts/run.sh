#!/usr/bin/env bash
# Installs what is needed, builds, creates the database file if it is absent, and starts the program.
# A new settings.ini points at the bundled stand-in store service; whenever the settings point at
# 127.0.0.1 the stand-in is started with its sample store for the run and stopped afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD"
cmake --preset default -G "Unix Makefiles" >/dev/null
cmake --build build -j"$(nproc)"
bin="$PWD/build/bin"
standin_dir="$bin/standin"
standin_port=8443

random_text() { head -c 256 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c "$1"; }

if [ ! -f "$bin/settings.ini" ]; then
    (umask 077
     cat > "$bin/settings.ini" <<INI
# Orvane Admin Panel settings. DbPassword and FcmServerKey are secrets: keep this file private.
# These point at the bundled stand-in store service (tools/standin); change them for a real store.
ServiceHost=127.0.0.1:$standin_port
DbPassword=$(random_text 10)
FcmServerKey=AAAA$(random_text 7):$(random_text 140)
TrustedCertificates=$standin_dir/ca.pem
PushEndpoint=https://127.0.0.1:$standin_port/fcm/send
# Pushes go through the current interface with the stand-in's test service account (made by the
# stand-in at its first start). Remove the PushServiceAccount line to send through the legacy
# interface with FcmServerKey instead.
PushServiceAccount=$standin_dir/service-account.json
PushTokenEndpoint=https://127.0.0.1:$standin_port/token
PushV1Endpoint=https://127.0.0.1:$standin_port
INI
    )
    chmod 600 "$bin/settings.ini"
    echo "Wrote $bin/settings.ini"
fi

if [ ! -f "$bin/Ferrow12.mdb" ]; then
    "$bin/orvane-createdb"
fi

service_host=$(sed -n 's/^[[:space:]]*ServiceHost[[:space:]]*=[[:space:]]*//Ip' "$bin/settings.ini" | tail -n 1 | tr -d '\r"')
service_host=${ORVANE_SERVICEHOST:-$service_host}
if [[ "$service_host" == 127.0.0.1* ]]; then
    port=${service_host#127.0.0.1}
    port=${port#:}
    port=${port:-443}
    mkdir -p "$standin_dir"
    # Reuse the stand-in's certificates, so the authority in settings.ini stays the one it trusts.
    tls_args=(--work-dir "$standin_dir")
    if [ -f "$standin_dir/server.pem" ] && [ -f "$standin_dir/server.key" ] && [ -f "$standin_dir/ca.pem" ]; then
        tls_args=(--cert "$standin_dir/server.pem" --key "$standin_dir/server.key" --ca "$standin_dir/ca.pem")
    fi
    log="$standin_dir/standin.log"
    "$bin/orvane-standin" --port "$port" "${tls_args[@]}" --settings "$bin/settings.ini" \
        --service-account "$standin_dir/service-account.json" >"$log" 2>&1 &
    standin_pid=$!
    trap 'kill "$standin_pid" 2>/dev/null || true' EXIT
    for _ in $(seq 1 300); do
        grep -q '^READY' "$log" 2>/dev/null && break
        kill -0 "$standin_pid" 2>/dev/null || { cat "$log" >&2; echo "The stand-in store service did not start." >&2; exit 1; }
        sleep 0.1
    done
    grep -q '^READY' "$log" || { echo "The stand-in store service did not start in time." >&2; exit 1; }
    echo "Stand-in store service on 127.0.0.1:$port (sample store)."
    echo "Sign in with  App ID: 105   Cloud Password: Fresh&Green#24"
    "$bin/orvane-admin"
    exit $?
fi

exec "$bin/orvane-admin"
