#!/usr/bin/env bash
# Installs the build into a throw-away prefix and checks what a package would ship: exactly the
# two programs, the launcher entry, the AppStream metadata and the icons, each valid, and a
# command-line program that runs from where it was installed.
#
#   check-install.sh BUILD_DIR
set -euo pipefail

build="${1:?usage: check-install.sh BUILD_DIR}"
scratch="$(mktemp -d -t loomwell-install.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
id=org.loomwell.Loomwell
sizes="16 24 32 48 64 128 256 512"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 \
    || { cat "$scratch/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }

# The tree, file by file: a target that starts installing (a test program, a picture tool, a
# static library's headers) shows up here.
{
    echo bin/loomwell
    echo bin/loomwell-cli
    echo share/applications/$id.desktop
    echo share/metainfo/$id.metainfo.xml
    for size in $sizes; do echo "share/icons/hicolor/${size}x${size}/apps/$id.png"; done
    echo share/icons/hicolor/scalable/apps/$id.svg
} | sort >"$scratch/expected"
(cd "$prefix" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort) >"$scratch/installed"
if ! diff -u "$scratch/expected" "$scratch/installed" >"$scratch/tree.diff"; then
    fail "installed tree differs from the expected one (- missing, + unexpected):"
    sed -n '3,$p' "$scratch/tree.diff" | grep '^[-+]' >&2 || true
fi
for program in loomwell loomwell-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

# desktop-file-validate exits 0 on hints and warnings too; any line it prints is a finding.
desktop="$prefix/share/applications/$id.desktop"
if [ -f "$desktop" ]; then
    if ! out="$(desktop-file-validate "$desktop" 2>&1)" || [ -n "$out" ]; then
        fail "desktop-file-validate: $out"
    fi
    # The entry must name what was installed: its program and its icon.
    for key in Exec TryExec; do
        program="$(sed -n "s/^$key=\([^ ]*\).*/\1/p" "$desktop")"
        [ -x "$prefix/bin/$program" ] || fail "$key=$program is not an installed program"
    done
    [ "$(sed -n 's/^Icon=//p' "$desktop")" = "$id" ] || fail "Icon= is not $id"
fi

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
if [ -f "$metainfo" ]; then
    out="$(appstreamcli validate --no-net "$metainfo" 2>&1)" || fail "appstreamcli validate: $out"
    if printf '%s\n' "$out" | grep -q '^[EW]:'; then
        fail "appstreamcli validate reports errors or warnings: $out"
    fi
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
        || fail "metainfo does not launch $id.desktop"
fi

# Each PNG must be a PNG with an alpha channel and the size of its folder: IHDR's width and
# height are the big-endian words at bytes 16 and 20, the colour type (6: RGBA) is byte 25.
for size in $sizes; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$png" ] || continue
    read -r s0 s1 s2 s3 s4 s5 s6 s7 < <(od -An -tu1 -N8 "$png")
    [ "$s0 $s1 $s2 $s3 $s4 $s5 $s6 $s7" = "137 80 78 71 13 10 26 10" ] || { fail "$png is not a PNG"; continue; }
    read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
    width=$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))
    height=$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))
    [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x$height, not ${size}x$size"
    [ "$(od -An -tu1 -j25 -N1 "$png" | tr -d ' ')" = 6 ] || fail "$png has no alpha channel"
done
svg="$prefix/share/icons/hicolor/scalable/apps/$id.svg"
[ ! -f "$svg" ] || grep -q 'viewBox="0 0 512 512"' "$svg" || fail "$svg has no 512 x 512 viewBox"

# The installed command-line program starts (its libraries resolve outside the build folder) and
# prints its usage when asked with --help, without creating a library. A throw-away HOME keeps it
# away from the real one.
if [ -x "$prefix/bin/loomwell-cli" ]; then
    mkdir -p "$scratch/home"
    status=0
    out="$(HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
        XDG_DOCUMENTS_DIR="$scratch/home/Documents" "$prefix/bin/loomwell-cli" --help 2>&1)" || status=$?
    [ "$status" -eq 0 ] || fail "loomwell-cli --help exited with $status: $out"
    [ ! -e "$scratch/home/Documents/loomwell.db" ] || fail "loomwell-cli --help created a library"
    printf '%s\n' "$out" | grep -q '^Usage: loomwell-cli' || fail "loomwell-cli --help printed no usage: $out"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install tree, launcher entry, metainfo and icons are as expected"
