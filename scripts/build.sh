#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info by default).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SQ_BUILD_DIR:-$here/build}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${SQ_BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}"
fi
cmake --build "$build" -j "${SQ_JOBS:-$(nproc)}" "$@"
