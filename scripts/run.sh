#!/usr/bin/env bash
# Builds and runs the app against the local test server, which serves the demo drama (started
# on a free loopback port unless --server URL names another server). With a display the app
# opens a window and the reader plays; the app's data stays in build/run-data/ between runs,
# so a second run goes on where the first stopped (from a headless run's data too; remove
# build/run-data/ to start afresh). Without a display the run is headless and
# scripted (scripts/demo/*.input), from nothing: a first start that picks English, signs in to
# the desktop's game services as the demo player (scripts/demo/services.json), logs in,
# downloads, names the reader and takes a choice; a second start that goes on at the saved
# place to the chapter's end and into the next chapter; a third that buys rubies in the shop
# and opens the offer wall; a fourth that changes the settings under the menu, sees the house
# banners, goes to the background and back and copies the reader's id; and a fifth that
# switches the app to Japanese and reads on in the Japanese drama, with screenshots of each
# screen in build/screenshots/. Other arguments go to the app, which checks them once built,
# before the last run's data and screenshots are removed. A server named with --server is
# checked before anything is built: by the app's address rule (refused in the app's words,
# status 2), then that it answers (its name found, the connection taken; else status 1 and
# why); the run stops at the first start that fails or is interrupted, with its status.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
usage() {
  cat <<'TEXT'
Usage: scripts/run.sh [--server URL] [APP OPTIONS...]

Builds the app, the test server and the demo content (build/dev), starts the test server
with the demo drama on a free loopback port (or uses the server at URL, which must answer:
an https:// address, or plain http:// on this machine, as the app takes)
and runs the app against it:
  - with a display, in a window, keeping the app's data in build/run-data/ between runs
    (it goes on from the last run's, a headless run's too: remove build/run-data/ to
    start afresh);
  - without one, headless: five scripted starts from nothing (English first start, resumed
    start, shop, settings, Japanese), with screenshots in build/screenshots/; it stops with
    the app's one line and status at the first start that fails or is interrupted.
APP OPTIONS go to the app as they are (see build/dev/apps/taleweave/taleweave --help); the
app checks them first, and one it refuses ends the run before the last run's data and
screenshots are removed.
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
# Why URL $1 cannot be the server's address, in the app's own words (its --server check):
# nothing when it can. An https:// address, or plain http:// on this machine (127.0.0.1,
# localhost or [::1]), with a host, no user part and a port from 1 to 65535 when it has one.
server_url_problem() {
  local url=$1 rest authority host port="" after
  local needs="--server needs an https:// address, or http:// on this machine (127.0.0.1, localhost or [::1]), such as http://127.0.0.1:8080, not \"$url\""
  case "${url,,}" in
    https://*) rest=${url:8} ;;
    http://*) rest=${url:7} ;;
    *) echo "$needs"; return ;;
  esac
  authority=${rest%%[/?#]*}
  [[ $authority != *@* ]] || { echo "--server takes no user name or password, as in \"$url\""; return; }
  host=$authority
  if [[ $host == "["* ]]; then
    [[ $host == *"]"* ]] || { echo "$needs"; return; }
    after=${host#*]}
    host="${host%%]*}]"
    if [ -n "$after" ]; then
      [[ $after == :* ]] || { echo "$needs"; return; }
      port=${after:1}
    fi
  elif [[ $host == *:* ]]; then
    port=${host#*:}
    host=${host%%:*}
  fi
  [ -n "$host" ] && [ "$host" != "[]" ] || { echo "$needs"; return; }
  [[ $authority != *: ]] || { echo "--server: the port of \"$url\" is missing"; return; }
  if [ -n "$port" ] && ! [[ $port =~ ^[0-9]{1,18}$ && 10#$port -ge 1 && 10#$port -le 65535 ]]; then
    echo "--server: the port $port of \"$url\" is not a whole number from 1 to 65535"
    return
  fi
  if [[ ${url,,} == http://* ]]; then
    case "${host,,}" in
      127.0.0.1|localhost|"[::1]") ;;
      *) echo "--server: plain http is for this machine only (127.0.0.1, localhost or [::1]); \"$url\" needs https://" ;;
    esac
  fi
}
# Whether the server at the allowed URL $1 takes a connection; says why not: its name is not
# found, or the connection fails (refused, unreachable, no answer within 10 s). (Host and port
# go to the connection as arguments, never as shell text.)
server_answers() {
  local url=$1 rest authority host port reason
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
  [ -n "$port" ] || { [[ ${url,,} == https://* ]] && port=443 || port=80; }
  if ! reason=$(timeout 10 bash -c 'exec 3<>"/dev/tcp/$1/$2"' connect "$host" "$port" 2>&1); then
    # bash names the first failure first: "HOST: <why>" when the name is not found, else the
    # connection's own error (the line after it only repeats it as the device path's).
    reason=$(printf '%s\n' "$reason" | head -n 1)
    if [[ $reason == *": $host: "* ]]; then
      echo "run.sh: the server's name $host is not found (${reason##*: }); check the address, or leave --server out to run the test server" >&2
    else
      reason=${reason##*: }
      echo "run.sh: the server $url does not answer (${reason:-no connection within 10 s}); start it, or leave --server out to run the test server" >&2
    fi
    return 1
  fi
}
if [ -n "$server_url" ]; then
  problem=$(server_url_problem "$server_url")
  [ -z "$problem" ] || { echo "run.sh: $problem" >&2; exit 2; }
fi
[ -z "$server_url" ] || server_answers "$server_url" || exit 1
bash deps/install.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target taleweave testserver tw_content_drama tw_content_demo
app=build/dev/apps/taleweave/taleweave
data=build/run-data
# The app checks the options first (with --version it reads them all, then only prints its
# version; the test server's address is not known yet, so a loopback one stands in for it): an
# option it refuses ends the run here, in its words and with its status, before the last run's
# data and screenshots are touched.
status=0
refusal=$("$app" --version --server "${server_url:-http://127.0.0.1:8080}" --data-dir "$data" \
  ${app_args[@]+"${app_args[@]}"} 2>&1 >/dev/null) || status=$?
if [ "$status" -ne 0 ]; then
  refusal=$(printf '%s\n' "$refusal" | head -n 1)
  echo "run.sh: ${refusal#taleweave: } (see scripts/run.sh --help)" >&2
  exit "$status"
fi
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
