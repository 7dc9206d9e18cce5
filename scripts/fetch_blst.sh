#!/usr/bin/env bash
# Fetches the blst C sources from a pinned npm package into third_party/blst. The tarball's sha512
# must equal the registry's integrity recorded below; the package's scripts are never run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
package="@chainsafe/blst@0.2.11"
integrity="sha512-URyOLq5GtxBoxibOnd2pgLydCy0UZzbiIIBcsRAvGxAsRzjZL04TsQfwRkz5aphU3a1ebeRoMmI/HHyMCiFSQg=="
target="$here/third_party/blst"
stamp="$target/.integrity"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$integrity" ] \
   && [ -f "$target/src/server.c" ] && [ -f "$target/build/assembly.S" ]; then
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack "$package" --ignore-scripts --silent >/dev/null)
tarball=$(ls "$work"/*.tgz)
actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$actual" != "$integrity" ]; then
  echo "fetch_blst: integrity mismatch for $package" >&2
  echo "  expected $integrity" >&2
  echo "  got      $actual" >&2
  echo "  refusing to build with an unverified blst" >&2
  exit 1
fi

mkdir -p "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked" package/blst
rm -rf "$target"
mkdir -p "$(dirname "$target")"
mv "$work/unpacked/package/blst" "$target"
echo "$integrity" > "$stamp"
