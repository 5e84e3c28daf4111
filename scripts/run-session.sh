#!/usr/bin/env bash
# Builds the app and the loopback test server, starts the server on a free loopback port and
# runs the app against it headless for 1800 frames (60 s of frame time: longer than the request
# layer's retries of a request that fails, whose waits add up to 31 s, so that a network fault
# has brought its error screen by the end), with a screenshot of the last frame in
# build/session-shots/ (the screen the session reached, or the error screen a fault brings).
# Exits with the app's status: 4 when the run ended on an error screen.
# The app's data goes to build/session-data/. Extra arguments go to the server (for example
# --fault maintenance=1900000000@070001).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash deps/install.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target taleweave testserver
log=$(mktemp)
build/dev/tools/testserver/testserver "$@" >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 50); do
  grep -q "listening on" "$log" && break
  sleep 0.1
done
url=$(sed -n 's/^testserver listening on //p' "$log" | head -n 1)
[ -n "$url" ] || { cat "$log"; echo "the test server did not start" >&2; exit 1; }
status=0
build/dev/apps/taleweave/taleweave --headless --frames 1800 --server "$url" --data-dir build/session-data --screenshot build/session-shots || status=$?
if grep -q "^PROTOCOL" "$log"; then
  grep "^PROTOCOL" "$log"
  status=1
fi
exit "$status"
