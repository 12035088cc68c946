#!/usr/bin/env bash
# Builds the engine and runs the demo game from its packed folder.
# With no display (or SDL_VIDEODRIVER=offscreen) the run is headless: the demo's window
# is drawn off screen, a scripted click plays the click sound and a key (ENGINE_TEST_EVENTS) ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ "${SDL_VIDEODRIVER:-}" = offscreen ]; then
  export SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
  export ENGINE_TEST_EVENTS=${ENGINE_TEST_EVENTS:-click 10 10;key 27}
fi
if [ -d "$build/demo-game" ]; then
  cd "$build/demo-game" && exec ../engine "$@"
fi
exec "$build/engine" --version
