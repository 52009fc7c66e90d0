#!/usr/bin/env bash
# ./run.sh build | demo | test
#   build  installs missing Debian packages, configures and builds into build/
#   demo   build, then runs the demo session of the host program with the add-on
#   test   build, run the whole suite; then the same in build-asan/ with
#          AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libjsoncpp-dev libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
  libgtk-4-dev libwebkitgtk-6.0-dev
  xvfb xauth xdotool imagemagick curl
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "run.sh: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The add-on folder lives inside the build tree, blanks kept, so nothing is written elsewhere.
addon_folder() { echo "$top/$1/root/Applications/GRAPHISOFT/ARCHICAD 24/Add-Ons/Drovan Kelt"; }

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTEGULON_ADDON_FOLDER="$(addon_folder "$dir")" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

run_tests() {
  local dir=$1
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 300
}

cmd=${1:-}
case "$cmd" in
  build)
    install_packages
    build build
    ;;
  demo)
    install_packages
    build build
    exec "$top/examples/demo.sh" "$top/build"
    ;;
  test)
    install_packages
    build build
    run_tests build
    # Sanitizer reports abort the process; leaks are checked for our own code.
    export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    build build-asan -DTEGULON_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    run_tests build-asan
    ;;
  *)
    echo "usage: ./run.sh build | demo | test" >&2
    exit 2
    ;;
esac
