#!/usr/bin/env bash
# A sequence split into frame ranges, as a long render is split across
# machines: frames 0-599 drawn whole, and in three ranges run as GNU parallel
# jobs; all 600 files must be the same, byte for byte. The frames are small,
# so the test takes seconds; the figure moves in every frame.
# Usage: split_render.sh PIXELVIEW_RENDER SHADER_DIR
set -u
tool=$1 shaders=$2
if ! command -v parallel >/dev/null; then
  echo "FAIL: GNU parallel is not installed (scripts/install-deps.sh installs it)"
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" -s 48x27 -n 600 -o "$work/whole/f%04d.png" "$shaders" || { echo "FAIL: the whole run: $?"; exit 1; }
parallel --halt now,fail=1 -j 3 "$tool" -s 48x27 -n 200 --first {} -o "$work/split/f%04d.png" "$shaders" ::: 0 200 400 ||
  { echo "FAIL: a range failed"; exit 1; }
whole=$(ls "$work/whole" | wc -l) split=$(ls "$work/split" | wc -l)
[ "$whole" = 600 ] && [ "$split" = 600 ] || { echo "FAIL: $whole files whole, $split split"; exit 1; }
different=0
for file in "$work"/whole/*; do
  cmp -s "$file" "$work/split/${file##*/}" || { echo "differs: ${file##*/}"; different=$((different + 1)); }
done
distinct=$(md5sum "$work"/whole/* | cut -d' ' -f1 | sort -u | wc -l)
echo "600 frames whole and in 3 ranges: $different differ; $distinct distinct frames"
[ $different = 0 ] && [ "$distinct" -gt 500 ]
