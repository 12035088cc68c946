#!/usr/bin/env bash
# Builds the engine and runs the demo game from its packed folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ -d "$build/demo-game" ]; then
  cd "$build/demo-game" && exec ../engine "$@"
fi
exec "$build/engine" --version
