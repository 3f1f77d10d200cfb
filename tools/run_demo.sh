#!/usr/bin/env bash
# Builds everything and runs the demo: in a window when there is a display, otherwise headless for
# a few hundred frames, leaving a screenshot of the last one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)"

demo="$PWD/build/release/app/solvarv1"
cd assets  # the demo reads segment.tga from its working directory
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && "${ZOLK_PLATFORM_DISPLAY:-}" != headless ]]; then
  echo "Running the demo in a window; press Escape to end it."
  "$demo"
else
  frames="${ZOLK_PLATFORM_FRAMES:-300}"
  screenshot="${ZOLK_PLATFORM_SCREENSHOT:-$PWD/../build/release/solvarv1.png}"
  echo "No display: running the demo headless for $frames frames."
  ZOLK_PLATFORM_DISPLAY=headless ZOLK_PLATFORM_FRAMES="$frames" ZOLK_PLATFORM_SCREENSHOT="$screenshot" "$demo"
  echo "Screenshot of the last frame: $(realpath "$screenshot")"
fi
