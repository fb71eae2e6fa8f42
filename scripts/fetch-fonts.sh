#!/usr/bin/env bash
# Fetches the theme fonts (all under the SIL Open Font License) from the npm registry into
# .cache/fonts, which the build compiles into the app's resources. Nothing is fetched twice.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
cache="$root/.cache/fonts"
stamp="$cache/.complete-v1"

[ -f "$stamp" ] && exit 0

families=(inter lora ibm-plex-mono crimson-pro spectral space-grotesk zen-kaku-gothic-new shippori-mincho)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$cache"

for family in "${families[@]}"; do
    echo "fetch-fonts: @fontsource/$family"
    (cd "$work" && npm pack --silent "@fontsource/$family" >/dev/null)
    tarball="$(ls "$work"/fontsource-"$family"-*.tgz | head -n 1)"
    mkdir -p "$work/$family"
    tar -xzf "$tarball" -C "$work/$family"
    # Keep the Latin subset in the weights the themes use; CJK text falls back to the system's
    # Noto CJK fonts, which saves loading a hundred split files per weight at start.
    for weight in 400 500 600 700; do
        cp "$work/$family/package/files/$family-latin-$weight-normal.woff" "$cache/" 2>/dev/null || true
    done
    cp "$work/$family/package/files/$family-latin-400-italic.woff" "$cache/" 2>/dev/null || true
    rm -f "$tarball"
done

touch "$stamp"
