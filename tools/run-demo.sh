#!/usr/bin/env bash
# Builds the engine, its plug-ins and the demo game, and runs the demo from its packed folder.
# With no display (or SDL_VIDEODRIVER=offscreen) the run is headless: the demo's window is
# drawn off screen and demo/tour.txt plays the scene through to its end (ENGINE_TEST_EVENTS,
# one event at each input wait), keeping a picture of each page in demo-game/save/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target engine demo_game
game="$build/demo-game"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ "${SDL_VIDEODRIVER:-}" = offscreen ]; then
  export SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  export ENGINE_TEST_EVENTS=${ENGINE_TEST_EVENTS:-$PWD/demo/tour.txt} ENGINE_TEST_EVENTS_AT_WAIT=1
  rm -f "$game"/save/scene-*.png
  status=0
  (cd "$game" && ../engine "$@") || status=$?
  echo "The demo's screenshots: $(cd "$game" && pwd)/save/scene-*.png"
  exit "$status"
fi
cd "$game" && exec ../engine "$@"
