#!/usr/bin/env bash
# One build folder configured again and again: the hosts and the package's maintainer follow the
# domain until one is set.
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
cached() {  # cached NAME: the cache entry's text
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
same() {  # same NAME GOT EXPECTED STEP
  if [ "$2" != "$3" ]; then
    echo "after $4: $1 is '$2', expected '$3'" >&2
    exit 1
  fi
}
expect() { same "$1" "$(value "$1")" "$2" "$3"; }  # a generated constant
expect_cached() { same "$1" "$(cached "$1")" "$2" "$3"; }  # a cache entry

configure -DVEMRA_PLATFORM_DOMAIN=one.test
expect PANEL_URL "https://app.one.test/app/sundrel?standalone=1&sv=1.0.0.10" "the first domain"
expect PLATFORM_SERVICE_ORIGIN "https://api.one.test" "the first domain"

configure -DVEMRA_PLATFORM_DOMAIN=two.test
expect PANEL_URL "https://app.two.test/app/sundrel?standalone=1&sv=1.0.0.10" "a second domain"
expect PLATFORM_ORIGIN "https://app.two.test" "a second domain"
expect PLATFORM_SERVICE_ORIGIN "https://api.two.test" "a second domain"
expect PLATFORM_DOMAIN "two.test" "a second domain"
expect_cached VEMRA_PACKAGE_MAINTAINER "Vemra <packages@two.test>" "a second domain"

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
# The package's maintainer too, until it is set; a setting that is no "Name <address>" stops.
configure -DVEMRA_PACKAGE_MAINTAINER="Vemra Packaging <deb@three.test>"
configure -DVEMRA_PLATFORM_DOMAIN=four.test
expect_cached VEMRA_PACKAGE_MAINTAINER "Vemra Packaging <deb@three.test>" "a domain change after setting the maintainer"
for bad in "Vemra" "<deb@four.test>" "Vemra deb@four.test" "Vemra <deb>"; do
  if configure -DVEMRA_PACKAGE_MAINTAINER="$bad" 2>/dev/null; then
    echo "the maintainer '$bad' was taken" >&2
    exit 1
  fi
done
echo "build settings follow the domain"
