#!/bin/sh
# Stores 256 x 256 artwork as a one-frame icon with a PNG entry through our encoder, ImageMagick, Pillow
# and icotool -c -r (which copies the PNG file as it is), and prints each entry's size and each tool's
# time, whole process and less the time the tool takes to start and read the artwork.
# Usage: bench/png-entries-vs-tools.sh path/to/tessarine-cli|path/to/tessarine-png-entry [runs]
# A tessarine-cli that takes --png-from is run as `tessarine-cli --png-from 256 -o out.ico art.png`;
# otherwise the program is the bench's tessarine-png-entry, run as `tessarine-png-entry art.png out.ico`.
# shellcheck disable=SC2086 # the commands are split on spaces on purpose
set -eu

ours=${1:?usage: bench/png-entries-vs-tools.sh path/to/tessarine-cli|tessarine-png-entry [runs]}
runs=${2:-20}
ours=$(cd "$(dirname "$ours")" && pwd)/$(basename "$ours")
here=$(cd "$(dirname "$0")" && pwd)
# The packaged tools; a wrapper earlier in PATH would be timed along with them.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=$(command -v convert)
python=/usr/bin/python3
for tool in icotool hyperfine; do
    command -v "$tool" >/dev/null || { echo "png-entries-vs-tools: $tool missing (scripts/install-deps bench)" >&2; exit 1; }
done
"$python" -c 'import PIL' 2>/dev/null || { echo "png-entries-vs-tools: Pillow missing (python3-pil)" >&2; exit 1; }

if [ -z "${BENCH_DIR:-}" ]; then
    BENCH_DIR=${TMPDIR:-/tmp}
    [ -d /dev/shm ] && [ -w /dev/shm ] && BENCH_DIR=/dev/shm
fi
work=$(mktemp -d "$BENCH_DIR/tessarine-png-entries.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Two kinds of artwork: full-colour noise with partial transparency (hard to compress), and the
# program's own icon (flat shapes with soft edges, as most icons are).
"$convert" -size 256x256 -seed 7 plasma:fractal \( +clone -channel G -separate \) \
    -alpha off -compose CopyOpacity -composite PNG32:plasma.png
"$convert" "$here/../resources/icons/tessarine-256.png" PNG32:icon.png

if "$ours" --help 2>&1 | grep -q -- --png-from; then
    ours_cmd() { echo "$ours --png-from 256 -o ours.ico $1"; }
else
    ours_cmd() { echo "$ours $1 ours.ico"; }
fi

# The size of the single entry, after checking the file holds one PNG entry.
entry_bytes() {
    count=$(od -An -tu2 -j4 -N2 "$1" | tr -d ' ')
    offset=$(od -An -tu4 -j18 -N4 "$1" | tr -d ' ')
    magic=$(od -An -tx1 -j"$offset" -N4 "$1" | tr -d ' ')
    if [ "$count" != 1 ] || [ "$magic" != 89504e47 ]; then
        echo "png-entries-vs-tools: $1 holds no single PNG entry" >&2
        exit 1
    fi
    od -An -tu4 -j14 -N4 "$1" | tr -d ' '
}


for art in plasma icon; do
    cmd_ours=$(ours_cmd $art.png)
    cmd_magick="$convert $art.png -define icon:auto-resize=256 magick.ico"
    cmd_pillow="$python -c \"from PIL import Image; Image.open('$art.png').save('pillow.ico', sizes=[(256, 256)])\""
    cmd_icotool="icotool -c -r $art.png -o icotool.ico"
    # What each tool costs before it encodes: starting and reading the artwork.
    load_magick="$convert $art.png null:"
    load_pillow="$python -c \"from PIL import Image; Image.open('$art.png').load()\""
    for cmd in "$cmd_ours" "$cmd_magick" "$cmd_pillow" "$cmd_icotool"; do
        sh -c "$cmd"
    done
    hyperfine -N --warmup 2 --runs "$runs" --style none --export-csv times.csv \
        "$cmd_ours" "$cmd_magick" "$cmd_pillow" "$cmd_icotool" "$load_magick" "$load_pillow" >/dev/null 2>&1
    echo "$(entry_bytes ours.ico) $(entry_bytes magick.ico) $(entry_bytes pillow.ico) $(entry_bytes icotool.ico)" >sizes.txt
    awk -F, -v art="$art" -v runs="$runs" -v dir="$BENCH_DIR" '
        NR == FNR { for (i = 1; i <= NF; ++i) size[i] = $i; next }
        FNR > 1 { cpu[FNR - 1] = ($5 + $6) * 1000 }
        END {
            printf "%s.png, 256 x 256, one PNG entry; CPU ms, mean of %d runs in %s:\n", art, runs, dir
            printf "                  entry bytes  process cpu ms  less start and read\n"
            printf "  ours             %10d  %14.1f  (encode alone: BM_EncodePngEntry)\n", size[1], cpu[1]
            printf "  imagemagick      %10d  %14.1f  %19.1f\n", size[2], cpu[2], cpu[2] - cpu[5]
            printf "  pillow           %10d  %14.1f  %19.1f\n", size[3], cpu[3], cpu[3] - cpu[6]
            printf "  icotool -c -r    %10d  %14.1f  (the PNG file copied)\n", size[4], cpu[4]
        }' FS=' ' sizes.txt FS=, times.csv
done
