#!/bin/sh
# Runs a command on a session bus of its own with a new, unlocked keyring in a throw-away HOME,
# so that a test may lock and unlock that keyring without disturbing the tests that run beside
# it (or the user's own keyring). The command finds the keyring's password in
# LOOMWELL_KEYRING_PASSWORD; the keyring daemon of this bus is stopped afterwards.
set -eu
scratch="$(mktemp -d -t loomwell-keyring.XXXXXX)"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export LOOMWELL_KEYRING_PASSWORD=loomwell-private
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

status=0
dbus-run-session -- sh -c '
    printf %s "$LOOMWELL_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' sh "$@" || status=$?

# The daemon leaves the bus session behind; the one of this HOME (and nothing else) goes.
for pid in $(pgrep -x gnome-keyring-d 2>/dev/null || true); do
    if tr '\0' '\n' 2>/dev/null < "/proc/$pid/environ" | grep -qx "HOME=$HOME"; then
        kill "$pid" 2>/dev/null || true
    fi
done
rm -rf "$scratch"
exit "$status"
