#!/usr/bin/env bash
# Builds and runs the app: in a window when there is a display, otherwise headless with a
# screenshot of the last frame in build/screenshots/. Extra arguments go to the app.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash deps/install.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target taleweave tw_content_demo
app=build/dev/apps/taleweave/taleweave
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" --content build/dev/content/demo "$@"
fi
mkdir -p build/screenshots
"$app" --headless --frames 120 --content build/dev/content/demo --screenshot build/screenshots "$@"
echo "headless run: screenshot in build/screenshots/"
