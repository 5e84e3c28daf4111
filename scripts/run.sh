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
# screen in build/screenshots/. Other arguments go to the app. A server named with --server is
# checked to answer before anything is built; the run stops at the first start that fails or
# is interrupted, with its status.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
usage() {
  cat <<'TEXT'
Usage: scripts/run.sh [--server URL] [APP OPTIONS...]

Builds the app, the test server and the demo content (build/dev), starts the test server
with the demo drama on a free loopback port (or uses the server at URL, which must answer)
and runs the app against it:
  - with a display, in a window, keeping the app's data in build/run-data/ between runs;
  - without one, headless: five scripted starts from nothing (English first start, resumed
    start, shop, settings, Japanese), with screenshots in build/screenshots/; it stops with
    the app's one line and status at the first start that fails or is interrupted.
APP OPTIONS go to the app as they are (see build/dev/apps/taleweave/taleweave --help).
  -h, --help    Show this text and exit (nothing is built or run).
TEXT
}
server_url=""
app_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --server|--server=*)
      if [ "$1" = --server ]; then server_url=${2:-}; shift $(($# < 2 ? 1 : 2)); else server_url=${1#--server=}; shift; fi
      [ -n "$server_url" ] || { echo "run.sh: --server needs a URL, such as http://127.0.0.1:8080 (see --help)" >&2; exit 2; }
      ;;
    *) app_args+=("$1"); shift ;;
  esac
done
# Whether the server at URL $1 takes a connection; says why not. (Host and port go to the
# connection as arguments, never as shell text.)
server_answers() {
  local url=$1 scheme rest authority host port reason
  scheme=${url%%://*}
  [ "$scheme" != "$url" ] || return 0  # no address: the app says what is wrong with it
  rest=${url#*://}
  authority=${rest%%[/?#]*}
  if [ "${authority#[}" != "$authority" ]; then
    host=${authority%%]*}
    host=${host#[}
    port=${authority##*]}
    port=${port#:}
  else
    host=${authority%%:*}
    port=${authority#"$host"}
    port=${port#:}
  fi
  [ -n "$port" ] || { [ "$scheme" = https ] && port=443 || port=80; }
  if ! reason=$(timeout 10 bash -c 'exec 3<>"/dev/tcp/$1/$2"' connect "$host" "$port" 2>&1); then
    reason=$(printf '%s\n' "$reason" | tail -n 1)
    reason=${reason##*: }
    echo "run.sh: the server $url does not answer (${reason:-no connection within 10 s}); start it, or leave --server out to run the test server" >&2
    return 1
  fi
}
[ -z "$server_url" ] || server_answers "$server_url" || exit 1
bash deps/install.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target taleweave testserver tw_content_drama tw_content_demo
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
# Ctrl-C reaches the app as well, which says so; the run goes no further.
trap 'echo "run.sh: interrupted" >&2; exit 130' INT
trap 'echo "run.sh: interrupted" >&2; exit 143' TERM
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
  status=0
  "$app" --server "$server_url" --data-dir "$data" ${app_args[@]+"${app_args[@]}"} || status=$?
  exit "$status"
fi
rm -rf build/screenshots
# One headless start: its name, script and screenshot folder. A start that fails or is
# interrupted ends the run with its status.
start() {
  local status=0
  "$app" --headless --server "$server_url" --data-dir "$data" --input "scripts/demo/$2.input" \
    --screenshot "build/screenshots/$3" ${app_args[@]+"${app_args[@]}"} || status=$?
  if [ "$status" -ne 0 ]; then
    local what="failed (status $status)"
    [ "$status" -eq 130 ] || [ "$status" -eq 143 ] && what="was interrupted"
    echo "run.sh: the $1 start $what; the starts after it are not run" >&2
    exit "$status"
  fi
}
start first first-start first-start
start second resume second-start
start third shop third-start
start fourth settings fourth-start
start fifth japanese fifth-start
if [ -n "$log" ] && grep -q "^PROTOCOL" "$log"; then
  grep "^PROTOCOL" "$log"
  exit 1
fi
echo "headless run: played five starts (first, resumed, shop, settings, Japanese); screenshots in build/screenshots/"
