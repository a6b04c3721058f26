#!/usr/bin/env bash
# play_script.sh <bin folder> <script> <picture the script writes>
# Starts both services on free ports with a copy of the sample store, plays
# the script headless against the program and checks that the program ended
# by itself with status 0 and wrote a PNG picture.
set -euo pipefail
bin="$1"
script="$2"
picture="$3"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

cp "$bin/maker.db" "$work/maker.db"
# Each service runs in the background of this shell (so that the clean-up
# knows it) and says where it listens on its first line.
start() {
  local log="$work/$1.log"
  shift
  "$@" >"$log" 2>"$log.err" &
  pids+=($!)
}
address() {
  local log="$work/$1.log"
  for _ in $(seq 1 100); do
    if grep -q "listening on " "$log" 2>/dev/null; then
      sed -n 's/.*listening on \(http:[^ ]*\)\/$/\1/p' "$log" | head -n 1
      return 0
    fi
    sleep 0.1
  done
  echo "play_script: $1 did not start" >&2
  cat "$log.err" >&2
  return 1
}
start maker "$bin/maker-server" --port 0 --db "$work/maker.db"
start translator "$bin/translator-server" --port 0
maker="$(address maker)"
translator="$(address translator)"

rm -f "$picture"
status=0
TESSIVO_DISPLAY=headless TESSIVO_CONFIG_DIR="$work/config" TESSIVO_MAKER_URL="$maker" \
  TESSIVO_TRANSLATOR_URL="$translator/" TESSIVO_SCRIPT="$script" \
  timeout 150 "$bin/tessivo" || status=$?
if [ "$status" != 0 ]; then
  echo "play_script: the program ended with status $status" >&2
  exit 1
fi
if [ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
  echo "play_script: no PNG picture at $picture" >&2
  exit 1
fi
echo "play_script: $picture written"
