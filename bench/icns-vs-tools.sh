#!/bin/sh
# shellcheck source-path=SCRIPTDIR
# Makes a macOS icon of every size (16 to 1024) with tessarine-cli from one 1024 PNG and from one SVG, and
# with png2icns (icnsutils) from the same PNG already scaled to each size it takes, in one run; prints the
# mean times and the bytes of each file.
# Usage: bench/icns-vs-tools.sh path/to/tessarine-cli [runs]
# png2icns neither scales nor reads SVG: its sizes are made beforehand (untimed), so it is timed doing
# less than tessarine-cli, which scales from the one picture (or renders the drawing) as part of the run.
# shellcheck disable=SC2086 # the file lists are split on spaces on purpose
set -eu

cli=${1:?usage: bench/icns-vs-tools.sh path/to/tessarine-cli [runs]}
runs=${2:-10}
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")
# shellcheck source=vs-tools-common.sh
. "$(dirname "$0")/vs-tools-common.sh"
command -v png2icns >/dev/null || { echo "icns-vs-tools: png2icns missing (icnsutils)" >&2; exit 1; }

enter_work_dir icns

artwork 1024 art.png
# A drawing with a gradient, curves and partial transparency, as an app icon's source has.
cat >art.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="1024" viewBox="0 0 1024 1024">
  <defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="#ff9a3c"/><stop offset="1" stop-color="#3a2bd1"/></linearGradient></defs>
  <rect x="100" y="100" width="824" height="824" rx="180" fill="url(#g)"/>
  <circle cx="512" cy="512" r="260" fill="#fff" fill-opacity="0.6" stroke="#222" stroke-width="24"/>
  <path d="M300 700 Q512 300 724 700" fill="none" stroke="#0a7" stroke-width="40" stroke-linecap="round"/>
</svg>
SVG
pngs=""
for s in 16 32 128 256 512 1024; do
    "$convert" art.png -resize "${s}x$s" "PNG32:p$s.png"
    pngs="$pngs p$s.png"
done

cmd_png="$cli -o cli-png.icns --sizes macos art.png"
cmd_svg="$cli -o cli-svg.icns --sizes macos art.svg"
cmd_png2icns="png2icns png2icns.icns $pngs"
# Each must really make its file before it is timed.
$cmd_png
$cmd_svg
$cmd_png2icns >/dev/null

hyperfine -N --warmup 2 --runs "$runs" --style basic --export-csv times.csv \
    -n "tessarine-cli from PNG" "$cmd_png" -n "tessarine-cli from SVG" "$cmd_svg" \
    -n "png2icns from 6 PNGs" "$cmd_png2icns" >&2
echo "macOS icon, every size, mean of $runs runs in $BENCH_DIR:"
printf "  %-24s %9s %9s %9s\n" tool "wall ms" "cpu ms" bytes
awk -F, 'NR > 1 { print $1 "," $2 * 1000 "," ($5 + $6) * 1000 }' times.csv | {
    for file in cli-png.icns cli-svg.icns png2icns.icns; do
        IFS=, read -r name wall cpu
        printf "  %-24s %9.1f %9.1f %9d\n" "$name" "$wall" "$cpu" "$(wc -c <"$file")"
    done
}
