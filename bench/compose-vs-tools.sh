#!/bin/sh
# shellcheck source-path=SCRIPTDIR
# Composes the seven standard icon sizes from PNG files with tessarine-cli, icotool and ImageMagick, in
# turn and in one run, and prints how many times faster tessarine-cli is than each.
# Usage: bench/compose-vs-tools.sh path/to/tessarine-cli [runs]
# The files live in BENCH_DIR, by default a memory file system (see vs-tools-common.sh).
# shellcheck disable=SC2086 # the file lists and commands are split on spaces on purpose
set -eu

cli=${1:?usage: bench/compose-vs-tools.sh path/to/tessarine-cli [runs]}
runs=${2:-30}
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")
# shellcheck source=vs-tools-common.sh
. "$(dirname "$0")/vs-tools-common.sh"
command -v icotool >/dev/null || { echo "compose-vs-tools: icotool missing (icoutils)" >&2; exit 1; }

enter_work_dir compose

sizes="16 24 32 48 64 128 256"
pngs=""
for s in $sizes; do
    artwork "$s" "$s.png"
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

# Children's user + system seconds so far, from the shell's `times` (run in this shell, not a subshell).
children_cpu() {
    times >cpu.txt
    awk 'NR == 2 {
        split($1, u, "m"); split($2, s, "m")
        sub("s", "", u[2]); sub("s", "", s[2])
        printf "%.6f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' cpu.txt
}

# One line per command: mean wall seconds, mean CPU (user + system) seconds.
if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 3 --runs "$runs" --style basic --export-csv times.csv \
        -n tessarine-cli "$cmd_cli" -n icotool "$cmd_icotool" -n imagemagick "$cmd_magick" >&2
    means=$(awk -F, 'NR > 1 { print $2, $5 + $6 }' times.csv)
else
    means=""
    for cmd in "$cmd_cli" "$cmd_icotool" "$cmd_magick"; do
        $cmd >/dev/null
        children_cpu >cpu-start.txt
        start=$(date +%s%N)
        i=0
        while [ "$i" -lt "$runs" ]; do
            $cmd >/dev/null
            i=$((i + 1))
        done
        end=$(date +%s%N)
        children_cpu >cpu-end.txt
        means="$means
$(echo "$start $end $(cat cpu-start.txt) $(cat cpu-end.txt) $runs" | awk '{ printf "%.6f %.6f", ($2 - $1) / 1e9 / $5, ($4 - $3) / $5 }')"
    done
fi

echo "$means" | report "compose 7 sizes (16..256) from PNG, mean of $runs runs in $BENCH_DIR:" \
    "icotool=2" "convert=10"
