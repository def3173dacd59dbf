#!/usr/bin/env bash
# Builds the Debian packages qxd-server, qxd-client and qxd-mfg with CPack.
#   scripts/package.sh [--no-build] [BUILD_DIR [OUT_DIR]]
# BUILD_DIR is build/ unless named (the folder scripts/build.sh makes); the
# packages go to OUT_DIR, by default BUILD_DIR/packages. Without --no-build the
# script installs what is needed, configures a new folder and builds the
# packaged programs first; with it, it packs what BUILD_DIR already holds.
set -euo pipefail
cd "$(dirname "$0")/.."
build_first=1
if [ "${1:-}" = --no-build ]; then build_first=0; shift; fi
build_dir=${1:-build}
out_dir=${2:-$build_dir/packages}

if [ "$build_first" = 1 ]; then
  bash scripts/install-deps.sh
  [ -f "$build_dir/CMakeCache.txt" ] || cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" --target qxd_packaged --parallel "$(nproc)"
fi
[ -f "$build_dir/CPackConfig.cmake" ] || { echo "package.sh: $build_dir is not a configured build folder" >&2; exit 2; }

mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
rm -f "$out_dir"/qxd-server_*.deb "$out_dir"/qxd-client_*.deb "$out_dir"/qxd-mfg_*.deb
if ! cpack --config "$build_dir/CPackConfig.cmake" -B "$out_dir" > "$out_dir/cpack.log" 2>&1; then
  cat "$out_dir/cpack.log" >&2
  exit 1
fi
ls -1 "$out_dir"/qxd-*.deb
