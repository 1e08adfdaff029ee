#!/usr/bin/env bash
# Builds the Debian package vemra-sundrel_<version>_<arch>.deb into build/package.
# Extra arguments go to the configure step (say -DVEMRA_PLATFORM_DOMAIN=example.org).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset package "$@" >/dev/null
cmake --build --preset package
cpack --preset package >/dev/null
ls build/package/vemra-sundrel_*.deb
