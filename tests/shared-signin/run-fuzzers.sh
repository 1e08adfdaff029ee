#!/bin/sh
# Runs each sign-in fuzzer for a while; fails when one of them finds a crash.
#   run-fuzzers.sh <fuzz-build-dir> <seconds-each>
# The build folder is one configured with the fuzz preset (VEMRA_BUILD_FUZZERS=ON).
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 <fuzz-build-dir> <seconds-each>" >&2
  exit 2
fi
build=$1
here=$(cd "$(dirname "$0")" && pwd)
set -- "$2"
for name in record stamp next_path percent_encode server_reply; do
  set -- "$@" "$build/tests/shared-signin/fuzz/signin_${name}_fuzz" "$here/fuzz/seeds/$name"
done
exec "$here/../../tools/run-fuzzers.sh" "$@"
