#!/bin/sh
# Runs a command in private mount, network and process namespaces. The test platform's
# /etc/hosts, CA bundle and ports 80/443/8443 are then seen by nothing outside, and every
# process started inside (servers, Xvfb, the shell and its web processes) ends with it.
set -eu
if [ "$(id -u)" != 0 ]; then
  echo "namespace.sh: the end-to-end tests need root for their private namespaces" >&2
  exit 77
fi
VEMRA_E2E_NAMESPACE=private
export VEMRA_E2E_NAMESPACE
exec unshare --mount --net --pid --fork --mount-proc --kill-child --propagation private -- "$@"
