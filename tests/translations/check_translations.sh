#!/usr/bin/env bash
# check_translations.sh LUPDATE SOURCE_DIR TS_FILE LUPDATE_ARGUMENTS...
#   Runs lupdate over the code into a copy of TS_FILE and fails on any text it leaves
#   unfinished (new or changed in the code, or without its translation) or vanished (gone from
#   the code), naming each. The fix: cmake --build build --target update_translations, then
#   translate what it marks unfinished.
set -euo pipefail
lupdate=$1 source=$2 ts=$3
shift 3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veltrano-translations.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
copy="$scratch/$(basename "$ts")"
cp "$ts" "$copy"
if ! (cd "$source" && "$lupdate" "$@" -ts "$copy") >"$scratch/lupdate.log" 2>&1; then
  cat "$scratch/lupdate.log" >&2
  echo "FAIL: lupdate failed" >&2
  exit 1
fi
# Each message as one line: its context, its source and the state of its translation.
open=$(awk '
  /<name>/ { sub(/.*<name>/, ""); sub(/<\/name>.*/, ""); context = $0 }
  /<source>/ { source = $0; sub(/.*<source>/, "", source); sub(/<\/source>.*/, "", source) }
  /<translation/ {
    state = ""
    if ($0 ~ /type="(unfinished|vanished|obsolete)"/) { state = $0; sub(/.*type="/, "", state); sub(/".*/, "", state) }
    else if ($0 ~ /<translation><\/translation>|<translation\/>/) state = "empty"
    if (state != "") print state ": " context ": " source
  }' "$copy")
if [ -n "$open" ]; then
  echo "FAIL: translations/$(basename "$ts") is not up to date with the code:" >&2
  echo "$open" >&2
  exit 1
fi
echo "$(grep -c '<message' "$copy") texts, every one translated"
