#!/usr/bin/env bash
# Runs the whole test suite with no display attached. Logic tests run offscreen; UI tests start
# their own Xvfb (see tests/CMakeLists.txt). The secret-store tests get a private session bus
# with an unlocked keyring in a throw-away HOME; all of it is stopped afterwards.
set -euo pipefail

build="${1:-build}"
scratch="$(mktemp -d -t loomwell-tests.XXXXXX)"
export HOME="$scratch/home"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

# For a sanitized build (make sanitize); a build without them ignores these. A finding ends its
# test with the stack that led there. Leaks are not looked for: what is left at exit is by
# design (a job still awaited when the library closes is dropped with its coroutine, Qt and
# fontconfig keep their caches), harms no user and would bury any other report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

cleanup() {
    # The keyring daemon detaches from the bus session; stop the one started for this run (and
    # nothing else) by its HOME.
    for pid in $(pgrep -f gnome-keyring-daemon 2>/dev/null || true); do
        if tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qx "HOME=$HOME"; then
            kill "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

dbus-run-session -- sh -c '
    printf %s loomwell-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' sh ctest --test-dir "$build" --output-on-failure -j2 --timeout 300
