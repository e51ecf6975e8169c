#!/bin/sh
# Composes the seven standard icon sizes from PNG files with tessarine-cli, icotool and ImageMagick, in
# turn and in one run, and prints how many times faster tessarine-cli is than each.
# Usage: bench/compose-vs-tools.sh path/to/tessarine-cli [runs]
# The files live in BENCH_DIR, by default a memory file system: tessarine-cli flushes the icon to disk
# before it replaces the old one and the other tools do not, so on a disk the flush would be timed too.
# shellcheck disable=SC2086 # the file lists and commands are split on spaces on purpose
set -eu

cli=${1:?usage: bench/compose-vs-tools.sh path/to/tessarine-cli [runs]}
runs=${2:-30}
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")
# The packaged ImageMagick; a wrapper earlier in PATH would be timed along with it.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=$(command -v convert)
command -v icotool >/dev/null || { echo "compose-vs-tools: icotool missing (icoutils)" >&2; exit 1; }

if [ -z "${BENCH_DIR:-}" ]; then
    BENCH_DIR=${TMPDIR:-/tmp}
    [ -d /dev/shm ] && [ -w /dev/shm ] && BENCH_DIR=/dev/shm
fi
work=$(mktemp -d "$BENCH_DIR/tessarine-compose.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

sizes="16 24 32 48 64 128 256"
pngs=""
for s in $sizes; do
    # Full-colour pixels with partial transparency, as real icon artwork has.
    "$convert" -size "${s}x${s}" -seed 7 plasma:fractal \( +clone -channel G -separate \) \
        -alpha off -compose CopyOpacity -composite "PNG32:$s.png"
    pngs="$pngs $s.png"
done

# Each tool must really make an icon of seven images before it is timed.
"$cli" -o cli.ico $pngs
icotool -c -o icotool.ico $pngs
"$convert" $pngs magick.ico
for f in cli.ico icotool.ico magick.ico; do
    n=$(icotool -l "$f" | wc -l)
    [ "$n" -eq 7 ] || { echo "compose-vs-tools: $f has $n images, not 7" >&2; exit 1; }
done

cmd_cli="$cli -o cli.ico $pngs"
cmd_icotool="icotool -c -o icotool.ico $pngs"
cmd_magick="$convert $pngs magick.ico"

if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 3 --runs "$runs" --style basic --export-csv times.csv \
        -n tessarine-cli "$cmd_cli" -n icotool "$cmd_icotool" -n imagemagick "$cmd_magick" >&2
    # mean seconds per command, in the order given
    means=$(awk -F, 'NR > 1 { print $2 }' times.csv)
else
    means=""
    for cmd in "$cmd_cli" "$cmd_icotool" "$cmd_magick"; do
        $cmd >/dev/null
        start=$(date +%s%N)
        i=0
        while [ "$i" -lt "$runs" ]; do
            $cmd >/dev/null
            i=$((i + 1))
        done
        end=$(date +%s%N)
        means="$means $(echo "$start $end $runs" | awk '{ printf "%.6f", ($2 - $1) / 1e9 / $3 }')"
    done
fi

echo "$means" | awk -v runs="$runs" -v dir="$BENCH_DIR" 'NF { t[++n] = $1 }
END {
    printf "compose 7 sizes (16..256) from PNG, mean of %d runs in %s:\n", runs, dir
    printf "  tessarine-cli %8.2f ms\n", t[1] * 1000
    printf "  icotool -c    %8.2f ms   tessarine-cli is %.1fx faster (target >= 2x)\n", t[2] * 1000, t[2] / t[1]
    printf "  convert       %8.2f ms   tessarine-cli is %.1fx faster (target >= 10x)\n", t[3] * 1000, t[3] / t[1]
}'
