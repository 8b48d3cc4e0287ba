#!/bin/sh
# Runs a command in a private D-Bus session with a real Secret Service: gnome-keyring's daemon, its login
# keyring made and unlocked with a throw-away password, under a throw-away HOME and XDG folders. The keyring of
# whoever runs the tests is never seen or touched, and nothing needs a display.
#   tests/support/with-keyring.sh COMMAND [ARGUMENT...]
set -eu
if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGUMENT...]" >&2
    exit 2
fi
for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: run scripts/install-deps.sh --tests" >&2
        exit 1
    fi
done

if [ "${ORVANE_KEYRING_SESSION:-}" != inside ]; then
    home=$(mktemp -d "${TMPDIR:-/tmp}/orvane-keyring.XXXXXX")
    mkdir -m 700 "$home/config" "$home/data" "$home/cache" "$home/runtime"
    status=0
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        XDG_RUNTIME_DIR="$home/runtime" ORVANE_KEYRING_SESSION=inside \
        dbus-run-session -- sh "$0" "$@" || status=$?
    rm -rf "$home"
    exit "$status"
fi

# Inside the session: a password on standard input makes and unlocks the login keyring, which then
# is the default collection that new secrets go to (no prompt, which would need a display).
keyring_env=$(printf 'orvane-tests' | gnome-keyring-daemon --unlock --components=secrets --daemonize)
if [ -n "$keyring_env" ]; then
    eval "export $(printf '%s' "$keyring_env" | tr '\n' ' ')"
fi
# The daemon answers on the bus once it has taken its name; wait for that rather than racing it.
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "gnome-keyring-daemon did not take the Secret Service name on the session bus" >&2
        exit 1
    fi
    sleep 0.1
done
exec "$@"
