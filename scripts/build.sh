#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info by default).
# SQ_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ instead (without the benchmarks and the Python module).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
options=()
if [ "${SQ_SANITIZE:-0}" = 1 ]; then
  build="${SQ_BUILD_DIR:-$here/build-asan}"
  # The Python module is left out: an instrumented module cannot load into an
  # uninstrumented interpreter. Its tests run in the plain build.
  options=(-DSQ_SANITIZE=ON -DSQ_BUILD_BENCH=OFF -DSQ_BUILD_PYTHON=OFF)
  # The build lists the tests by running them: the sanitizers' settings apply there too.
  source "$here/scripts/sanitizer-env"
else
  build="${SQ_BUILD_DIR:-$here/build}"
fi
launcher=()
# Share cached objects between work trees of the same repository.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$here")}"
export CCACHE_NOHASHDIR=true
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${SQ_BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" "${options[@]}"
fi
# Qt's automatic moc does not notice headers of newly added sources in an existing
# build: when the set of source files changes, let it scan everything again.
listing=$(cd "$here" && find src tools -name '*.h' -o -name '*.cpp' 2>/dev/null | sort | md5sum | cut -d' ' -f1)
if [ -d "$build" ] && [ "$(cat "$build/.source-list" 2>/dev/null)" != "$listing" ]; then
  rm -rf "$build"/*_autogen "$build"/tools/*/*_autogen "$build"/tests/*_autogen
  echo "$listing" > "$build/.source-list"
fi
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$build" -j "${SQ_JOBS:-$(nproc)}" "${targets[@]}"
