#!/usr/bin/env bash
# One build folder configured again and again: the hosts follow the domain until one is set.
set -euo pipefail
source_dir=$1
cmake=${2:-cmake}
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

configure() {
  "$cmake" -S "$source_dir" -B "$build" -G Ninja -DVEMRA_BUILD_TESTS=OFF -DVEMRA_BUILD_BENCHMARKS=OFF "$@" >/dev/null
}
value() {  # value NAME: the generated constant's text
  sed -n "s/^inline constexpr const char\* $1 = \"\(.*\)\";$/\1/p" "$build/generated/vemra/build_config.h"
}
expect() {  # expect NAME VALUE STEP
  local got
  got=$(value "$1")
  if [ "$got" != "$2" ]; then
    echo "after $3: $1 is '$got', expected '$2'" >&2
    exit 1
  fi
}

configure -DVEMRA_PLATFORM_DOMAIN=one.test
expect PANEL_URL "https://app.one.test/app/sundrel?standalone=1&sv=1.0.0.10" "the first domain"
expect PLATFORM_SERVICE_ORIGIN "https://api.one.test" "the first domain"

configure -DVEMRA_PLATFORM_DOMAIN=two.test
expect PANEL_URL "https://app.two.test/app/sundrel?standalone=1&sv=1.0.0.10" "a second domain"
expect PLATFORM_ORIGIN "https://app.two.test" "a second domain"
expect PLATFORM_SERVICE_ORIGIN "https://api.two.test" "a second domain"
expect PLATFORM_DOMAIN "two.test" "a second domain"

configure
expect PLATFORM_ORIGIN "https://app.two.test" "configuring again with nothing given"

# A host someone set stays through later domain changes; the other still follows.
configure -DVEMRA_APP_HOST=portal.two.test
expect PLATFORM_ORIGIN "https://portal.two.test" "setting the application host"
configure -DVEMRA_PLATFORM_DOMAIN=three.test
expect PLATFORM_ORIGIN "https://portal.two.test" "a domain change after setting the host"
expect PLATFORM_SERVICE_ORIGIN "https://api.three.test" "a domain change after setting the host"

# Emptying a setting hands it back to the domain.
configure -DVEMRA_APP_HOST=
expect PLATFORM_ORIGIN "https://app.three.test" "emptying the application host"
echo "build settings follow the domain"
