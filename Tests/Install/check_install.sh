#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the launcher entry.
set -euo pipefail
build="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/with space \$dollar"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/org.tesselwick.Tesselwick.desktop"
[[ -f "$entry" ]] || fail "no launcher entry"
[[ -f "$prefix/share/icons/hicolor/scalable/apps/org.tesselwick.Tesselwick.svg" ]] || fail "no icon"
desktop-file-validate "$entry" || fail "the entry does not validate"

grep -qxF "Exec=\"$scratch/with space \\\\\$dollar/bin/Tesselwick\" %u" "$entry" \
  || fail "Exec does not quote the installed program: $(grep '^Exec=' "$entry")"
grep -qxF "MimeType=x-scheme-handler/tesselwick;" "$entry" || fail "no scheme"

cache="$prefix/share/applications/mimeinfo.cache"
[[ -f "$cache" ]] || fail "update-desktop-database left no cache"
grep -qxF "x-scheme-handler/tesselwick=org.tesselwick.Tesselwick.desktop;" "$cache" \
  || fail "the cache does not map the scheme"

# Whatever programs this build has land side by side.
for program in Tesselwick tesselwick-mcp tesselwick-media-helper; do
  if [[ -x "$build/App/TesselwickApp/$program" || -x "$build/Bridge/$program" || -x "$build/MediaHelper/$program" ]]; then
    [[ -x "$prefix/bin/$program" ]] || fail "$program is not installed in bin"
  fi
done
echo "install ok"
