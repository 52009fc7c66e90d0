#!/usr/bin/env bash
# ./run.sh build | demo | test | fuzz [SECONDS] | coverage | load
#   build  installs missing Debian packages, configures and builds into build/
#   demo   builds what the demo runs (not the tests), then runs the demo session of the
#          host program with the add-on
#   test   build, run the whole suite; then the same in build-asan/ with
#          AddressSanitizer and UndefinedBehaviorSanitizer; then every fuzz target briefly
#   fuzz   builds the fuzz targets (clang, libFuzzer) in build-fuzz/ and runs each for
#          SECONDS (default 60); any finding fails
#   coverage  builds with coverage instrumentation in build-cov/, runs the suite and prints
#          line and branch coverage of addon/ and portal_window/
#   load   builds the load runs (Release) in build-load/ and runs them: one import of 10 000
#          buildup files, a project of 100 000 elements re-imported and reported, 50
#          downloads started at once in the portal window; each prints its time and peak memory
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libjsoncpp-dev libcurl4-openssl-dev libcpp-httplib-dev libssl-dev libjemalloc-dev
  libgtk-4-dev libwebkitgtk-6.0-dev
  xvfb xauth xdotool imagemagick curl locales
  clang libclang-rt-14-dev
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

configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTEGULON_ADDON_FOLDER="$(addon_folder "$dir")" "$@" >/dev/null
}

build() {
  configure "$@"
  cmake --build "$1" -j "$(nproc)"
}

# What examples/demo.sh runs: the host program, the bundle (its resource file lies beside it),
# the portal window staged into the add-on folder with the buildups folder, the test portal
# and the window control. The tests and benchmarks are left to ./run.sh build and test.
demo_targets=(bimhost Tegulon Vistapane stage_addon_folder portal_server portal_window_control)

run_tests() {
  local dir=$1
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 120
}

# Fuzz targets run on a copy of their seed corpus, so the tree stays as it is.
run_fuzz() {
  local seconds=$1
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTEGULON_FUZZ=ON -DTEGULON_STAGE=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEGULON_ADDON_FOLDER="$(addon_folder build-fuzz)" >/dev/null
  cmake --build build-fuzz -j "$(nproc)" --target fuzz_all
  local failed=0
  for target in build-fuzz/bin/fuzz_*; do
    local name=${target##*/fuzz_}
    local work="build-fuzz/corpus/$name"
    mkdir -p "$work"
    echo "run.sh: fuzzing $name for ${seconds}s"
    if ! (cd build-fuzz && "$top/$target" -max_total_time="$seconds" -max_len=65536 \
            -print_final_stats=1 "$top/$work" "$top/tests/fuzz/corpus/$name" >"fuzz-$name.log" 2>&1); then
      echo "run.sh: fuzz target $name found a fault; see build-fuzz/fuzz-$name.log" >&2
      tail -40 "build-fuzz/fuzz-$name.log" >&2
      failed=1
    fi
  done
  return $failed
}

cmd=${1:-}
case "$cmd" in
  build)
    install_packages
    build build
    ;;
  demo)
    install_packages
    configure build
    cmake --build build -j "$(nproc)" --target "${demo_targets[@]}"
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
    run_fuzz 5
    echo "run.sh: the fuzz targets found nothing"
    ;;
  coverage)
    packages+=(gcovr)
    install_packages
    build build-cov -DTEGULON_COVERAGE=ON -DCMAKE_BUILD_TYPE=Debug
    find build-cov -name '*.gcda' -delete
    # The figures are printed whatever the suite's outcome; a failed suite still fails the run.
    suite=0
    run_tests build-cov || suite=$?
    gcovr --root . --object-directory build-cov --filter 'addon/' --filter 'portal_window/' \
          --exclude-throw-branches --exclude-unreachable-branches --print-summary \
          --txt build-cov/coverage.txt
    echo "run.sh: per-file figures in build-cov/coverage.txt"
    if [ "$suite" -ne 0 ]; then
      echo "run.sh: the suite failed under coverage" >&2
      exit "$suite"
    fi
    ;;
  fuzz)
    install_packages
    run_fuzz "${2:-60}"
    ;;
  load)
    install_packages
    cmake -S . -B build-load -DCMAKE_BUILD_TYPE=Release -DTEGULON_ADDON_FOLDER="$(addon_folder build-load)" >/dev/null
    cmake --build build-load -j "$(nproc)" --target load_import load_reimport load_downloads
    build-load/bin/load_import
    build-load/bin/load_reimport
    build-load/bin/load_downloads
    ;;
  *)
    echo "usage: ./run.sh build | demo | test | fuzz [SECONDS] | coverage | load" >&2
    exit 2
    ;;
esac
