#!/usr/bin/env bash
# The screen walk: runs the app against the local test server through the walks of
# scripts/walk/*.input, in English and in Japanese, headless (540x960) and in windows of
# 1280x720 and 720x1280 under Xvfb on displays of those sizes (the app's portrait picture
# between black bars). Each walk's "check" steps test every screen a
# reader meets there (every shown button takes a tap at its centre, every shown text fits its
# rectangle and nothing drawn over it hides it) and save it; the screenshots go to BUILD/screen-walk/<shape>-<language>/<walk>/.
# A walk's "# server: ARGS" line gives the test server ARGS (faults), and its "# expect status:
# N" line the app's exit status the walk ends with (default 0: a walk that ends on an error
# screen on purpose expects 4), and its "# services: FILE" line a service configuration of its
# own (FILE in scripts/walk/; other walks run with the built-in defaults), and its "# walk: OTHER"
# line the steps of scripts/walk/OTHER.input in place of its own (the same walk against another
# server). Fails with the app's
# one line for each walk that fails, and at once (status 2) on an unknown shape, language or
# walk; an interrupted walk stops there (status 130 or 143). Builds nothing: BUILD (default
# build/dev) must hold the app, the test server and the demo drama.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
usage() {
  cat <<'TEXT'
Usage: scripts/walk.sh [--build DIR] [--shape headless|1280x720|720x1280] [--language en|ja]
                       [--walk NAME]...

Walks every screen of the app in every language and window shape (or only those named) and
writes a screenshot of each into DIR/screen-walk/. DIR is the build folder (default
build/dev). The window shapes need xvfb-run. NAME is a walk of scripts/walk/ (NAME.input).
Exit status 0 when every walk passes, 1 when one fails, 2 for a bad argument.
TEXT
}
# Fails on a bad argument with one line.
refuse() {
  echo "walk.sh: $1 (see --help)" >&2
  exit 2
}
# Refuses option $1 without a value ($2).
need_value() {
  [ $# -ge 2 ] && [ -n "$2" ] || refuse "$1 needs a value"
}
build=build/dev
walk_seconds=300
shapes=()
languages=()
walks=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --build) need_value "$@"; build=$2; shift 2 ;;
    --shape) need_value "$@"; shapes+=("$2"); shift 2 ;;
    --language) need_value "$@"; languages+=("$2"); shift 2 ;;
    --walk) need_value "$@"; walks+=("$2"); shift 2 ;;
    *) refuse "unknown argument $1" ;;
  esac
done
for shape in ${shapes[@]+"${shapes[@]}"}; do
  case "$shape" in
    headless|1280x720|720x1280) ;;
    *) refuse "unknown shape $shape: headless, 1280x720 or 720x1280" ;;
  esac
done
for language in ${languages[@]+"${languages[@]}"}; do
  case "$language" in
    en|ja) ;;
    *) refuse "unknown language $language: en or ja" ;;
  esac
done
for name in ${walks[@]+"${walks[@]}"}; do
  if [[ "$name" == */* ]] || [ ! -f "scripts/walk/$name.input" ]; then
    known=$(cd scripts/walk && ls -- *.input | sed 's/\.input$//' | tr '\n' ' ')
    refuse "unknown walk $name (no scripts/walk/$name.input); the walks: ${known% }"
  fi
done
[ ${#shapes[@]} -gt 0 ] || shapes=(headless 1280x720 720x1280)
[ ${#languages[@]} -gt 0 ] || languages=(en ja)
if [ ${#walks[@]} -eq 0 ]; then
  for file in scripts/walk/*.input; do walks+=("$(basename "$file" .input)"); done
fi
app="$build/apps/taleweave/taleweave"
testserver="$build/tools/testserver/testserver"
for program in "$app" "$testserver"; do
  [ -x "$program" ] || { echo "walk.sh: $program is missing; build first" >&2; exit 1; }
done
# Under CTest (TW_TEST_TIMEOUT: the test's limit in seconds) the walks end within what is left
# of it, so that one that hangs is reported here rather than cut off by CTest.
ends_by=""
[ -n "${TW_TEST_TIMEOUT:-}" ] && ends_by=$((SECONDS + TW_TEST_TIMEOUT - 30))
out="$build/screen-walk"
work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# An interrupted walk goes no further and never passes.
trap 'echo "walk.sh: interrupted" >&2; exit 130' INT
trap 'echo "walk.sh: interrupted" >&2; exit 143' TERM

# Runs one walk: shape, language, walk name.
walk() {
  local shape=$1 language=$2 name=$3
  local index=0
  [ "$language" = ja ] && index=1
  local script="$work/$name-$language.input"
  # (Called as "walk ... || failed=1", in which bash does not stop at a failed command: each
  # step that can fail says so itself.)
  local steps borrowed
  steps="scripts/walk/$name.input"
  borrowed=$(sed -n 's/^# walk: //p' "scripts/walk/$name.input" | head -n 1)
  if [ -n "$borrowed" ]; then
    steps="scripts/walk/$borrowed.input"
    if [[ "$borrowed" == */* ]] || [ ! -f "$steps" ]; then
      echo "walk.sh: $name: no walk $borrowed (no $steps)" >&2
      return 1
    fi
  fi
  sed "s/@LANGUAGE@/$index/g" "$steps" >"$script" || return 1
  local serverArgs expected
  serverArgs=$(sed -n 's/^# server: //p' "scripts/walk/$name.input" | head -n 1)
  expected=$(sed -n 's/^# expect status: //p' "scripts/walk/$name.input" | head -n 1)
  expected=${expected:-0}
  local services
  services=$(sed -n 's/^# services: //p' "scripts/walk/$name.input" | head -n 1)
  # The app reads its service configuration only from a file of the user's own, mode 0600.
  local environment=(env -u TW_SERVICE_CONFIG)
  if [ -n "$services" ]; then
    install -m 600 "scripts/walk/$services" "$work/services.json" || return 1
    environment=(env "TW_SERVICE_CONFIG=$work/services.json")
  fi
  local log="$work/server.log" url="" attempt
  # Each walk starts from a server of its own with a fresh state. A sanitized build on a busy
  # machine can take many seconds to start; a server that exits is not waited for, and one that
  # does not start is tried once more.
  rm -f "$work/state.json"
  for attempt in 1 2; do
    # Emptied first: the line of the last walk's server must not pass for this one's.
    : >"$log"
    # shellcheck disable=SC2086
    "$testserver" --port 0 --state "$work/state.json" $serverArgs >"$log" 2>&1 &
    server=$!
    local waited=0
    while [ "$waited" -lt 600 ]; do
      grep -q "listening on" "$log" && break
      kill -0 "$server" 2>/dev/null || break
      sleep 0.1
      waited=$((waited + 1))
    done
    url=$(sed -n 's/^testserver listening on //p' "$log" | head -n 1)
    [ -n "$url" ] && break
    local serverStatus=0
    kill -0 "$server" 2>/dev/null && kill "$server"
    wait "$server" 2>/dev/null || serverStatus=$?
    server=""
    cat "$log" >&2
    echo "walk.sh: the test server did not start (try $attempt: it ended with status $serverStatus after $((waited / 10)) s)" >&2
  done
  [ -n "$url" ] || return 1
  local shots="$out/$shape-$language/$name"
  rm -rf "$shots" "$work/data"
  local status=0
  # A walk that hangs fails after its time (a step's own waits end far sooner).
  local seconds=$walk_seconds
  if [ -n "$ends_by" ] && [ $((ends_by - SECONDS)) -lt "$seconds" ]; then
    seconds=$((ends_by - SECONDS))
    if [ "$seconds" -le 0 ]; then
      kill "$server" 2>/dev/null || true
      wait "$server" 2>/dev/null || true
      server=""
      echo "walk.sh: $shape $language $name: no time is left of the test's $TW_TEST_TIMEOUT s" >&2
      return 1
    fi
  fi
  local limit=(timeout --kill-after=10 "$seconds")
  if [ "$shape" = headless ]; then
    # No frame limit of its own (the app's headless default would end a long walk): each step's
    # wait and the walk's time above end one that hangs.
    "${limit[@]}" "${environment[@]}" "$app" --headless --frames 100000 --server "$url" --data-dir "$work/data" --input "$script" --screenshot "$shots" \
      >"$work/app.out" 2>"$work/app.err" || status=$?
  else
    # An authority file of our own (xvfb-run then keeps no folder of its own to clean up), and a
    # display number from a place of our own, away from the other runs that start at 99: one
    # place for landscape windows and one for portrait ones, whose walks may run at once. The
    # window is the display's size.
    : >"$work/xauthority"
    local first=200
    [ "${shape%x*}" -lt "${shape#*x}" ] && first=550
    "${limit[@]}" "${environment[@]}" xvfb-run -a -n $((first + RANDOM % 350)) -f "$work/xauthority" -s "-screen 0 ${shape}x24" \
      "$app" --size "$shape" --server "$url" --data-dir "$work/data" --input "$script" --screenshot "$shots" \
      >"$work/app.out" 2>"$work/app.err" || status=$?
  fi
  [ "$status" -eq 124 ] && echo "walk.sh: $shape $language $name took more than $seconds s" >&2
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
  if [ "$status" -ne "$expected" ]; then
    grep "^taleweave:" "$work/app.err" | sed "s|$script|$steps ($language, walk $name)|" >&2 || cat "$work/app.err" >&2
    echo "walk.sh: $shape $language $name failed (status $status, not $expected); screenshots in $shots" >&2
    return 1
  fi
  echo "$shape $language $name: $(ls "$shots" | grep -vc '^last.png$') screens in $shots"
}

failed=0
for shape in "${shapes[@]}"; do
  if [ "$shape" != headless ] && ! command -v xvfb-run >/dev/null 2>&1; then
    echo "walk.sh: xvfb-run is missing; the $shape window is not walked" >&2
    failed=1
    continue
  fi
  for language in "${languages[@]}"; do
    for name in "${walks[@]}"; do
      walk "$shape" "$language" "$name" || failed=1
    done
  done
done
exit "$failed"
