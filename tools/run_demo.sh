#!/usr/bin/env bash
# Builds everything and runs the main job. Until the demo lands, that is the image information
# of the demo's image.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)"
./build/release/tools/zolkinfo assets/segment.tga
