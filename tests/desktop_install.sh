#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs: both programs, the
# launcher entry and the AppStream description (validated by the desktop's own tools), the icon.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.dormivox.Dormivox
for f in bin/dormivox bin/dormivox-cli; do
  [[ -x "$prefix/$f" ]] || { echo "missing program $f"; exit 1; }
done
for f in share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg; do
  [[ -s "$prefix/$f" ]] || { echo "missing $f"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
"$prefix/bin/dormivox-cli" --help >/dev/null
echo "installed and valid"
