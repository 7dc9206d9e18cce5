#!/usr/bin/env bash
# Prepares this machine for building and testing veln_sdk. Idempotent: it installs only the Debian
# packages that are missing and fetches blst only when the verified copy is not cached yet.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  # build
  meson ninja-build g++ pkg-config python3-dev python3-mesonpy
  libboost1.81-dev libgrpc++-dev libprotobuf-dev protobuf-compiler protobuf-compiler-grpc
  libsodium-dev libssl-dev libicu-dev libcurl4-openssl-dev libroaring-dev libzstd-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev ca-certificates nlohmann-json3-dev
  # fetching blst: the tarball's digest
  openssl
  # the fuzz targets (clang with libFuzzer and its sanitizer runtimes) and symbolised reports
  clang libclang-rt-14-dev llvm
  # tests and the local network
  python3-pytest python3-pytest-asyncio python3-grpcio python3-grpc-tools python3-protobuf
  python3-h2 python3-nacl python3-mnemonic python3-cryptography python3-uvloop
)

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
# Node.js may come with its own npm (not Debian's package); only install one when there is none.
# The URL tests run Node as /usr/bin/node, so a node elsewhere on PATH does not count.
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ -x /usr/bin/node ] || missing+=(nodejs)

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "bootstrap: installing ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

"$here/scripts/fetch_blst.sh"
