#!/usr/bin/env bash
# Builds and runs the app against the local test server, which serves the demo drama (started
# on a free loopback port unless --server URL names another server). With a display the app
# opens a window and the reader plays; the app's data stays in build/run-data/ between runs,
# so a second run goes on where the first stopped. Without a display the run is headless and
# scripted (scripts/demo/*.input), from nothing: a first start that picks English, signs in to
# the desktop's game services as the demo player (scripts/demo/services.json), logs in,
# downloads, names the reader and takes a choice; a second start that goes on at the saved
# place to the chapter's end and into the next chapter; a third that buys rubies in the shop
# and opens the offer wall; a fourth that changes the settings under the menu, sees the house
# banners, goes to the background and back and copies the reader's id; and a fifth that
# switches the app to Japanese and reads on in the Japanese drama, with screenshots of each
# screen in build/screenshots/. Other arguments go to the app.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
usage() {
  cat <<'TEXT'
Usage: scripts/run.sh [--server URL] [APP OPTIONS...]

Builds the app and the test server (build/dev), starts the test server with the demo drama
on a free loopback port (or uses the server at URL) and runs the app against it:
  - with a display, in a window, keeping the app's data in build/run-data/ between runs;
  - without one, headless: five scripted starts from nothing (English first start, resumed
    start, shop, settings, Japanese), with screenshots in build/screenshots/; it fails with
    the app's one line when a step of a script fails.
APP OPTIONS go to the app as they are (see build/dev/apps/taleweave/taleweave --help).
  -h, --help    Show this text and exit (nothing is built or run).
TEXT
}
server_url=""
app_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --server) server_url="${2:?--server needs a URL}"; shift 2 ;;
    --server=*) server_url="${1#--server=}"; shift ;;
    *) app_args+=("$1"); shift ;;
  esac
done
bash deps/install.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target taleweave testserver tw_content_drama
app=build/dev/apps/taleweave/taleweave
data=build/run-data
windowed=""
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && windowed=1
# A headless run is a scripted first start: it begins from nothing.
[ -z "$windowed" ] && rm -rf "$data"
mkdir -p "$data"
# The demo's service configuration (owner-only, as the app requires): the desktop's game
# services sign the demo player in, whose id the login carries. Kept once there.
[ -e "$data/config/services.json" ] || install -D -m 600 scripts/demo/services.json "$data/config/services.json"
server=""
log=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  [ -n "$log" ] && rm -f "$log"
  return 0
}
trap cleanup EXIT
if [ -z "$server_url" ]; then
  log=$(mktemp)
  build/dev/tools/testserver/testserver --port 0 --state "$data/server-state.json" >"$log" 2>&1 &
  server=$!
  for _ in $(seq 100); do
    grep -q "listening on" "$log" && break
    sleep 0.1
  done
  server_url=$(sed -n 's/^testserver listening on //p' "$log" | head -n 1)
  [ -n "$server_url" ] || { cat "$log"; echo "the test server did not start" >&2; exit 1; }
fi
if [ -n "$windowed" ]; then
  "$app" --server "$server_url" --data-dir "$data" ${app_args[@]+"${app_args[@]}"}
  exit 0
fi
rm -rf build/screenshots
"$app" --headless --server "$server_url" --data-dir "$data" --input scripts/demo/first-start.input \
  --screenshot build/screenshots/first-start ${app_args[@]+"${app_args[@]}"}
"$app" --headless --server "$server_url" --data-dir "$data" --input scripts/demo/resume.input \
  --screenshot build/screenshots/second-start ${app_args[@]+"${app_args[@]}"}
"$app" --headless --server "$server_url" --data-dir "$data" --input scripts/demo/shop.input \
  --screenshot build/screenshots/third-start ${app_args[@]+"${app_args[@]}"}
"$app" --headless --server "$server_url" --data-dir "$data" --input scripts/demo/settings.input \
  --screenshot build/screenshots/fourth-start ${app_args[@]+"${app_args[@]}"}
"$app" --headless --server "$server_url" --data-dir "$data" --input scripts/demo/japanese.input \
  --screenshot build/screenshots/fifth-start ${app_args[@]+"${app_args[@]}"}
if [ -n "$log" ] && grep -q "^PROTOCOL" "$log"; then
  grep "^PROTOCOL" "$log"
  exit 1
fi
echo "headless run: played five starts (first, resumed, shop, settings, Japanese); screenshots in build/screenshots/"
