# Sourced by the bench/*-vs-tools.sh scripts: the packaged ImageMagick, a work folder, a test picture.
# shellcheck shell=sh

# The packaged ImageMagick; a wrapper earlier in PATH would be timed along with it.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=$(command -v convert)

# Makes a work folder named after $1 in BENCH_DIR, by default a memory file system (tessarine-cli flushes
# the icon to disk before it replaces the old one and the other tools do not, so on a disk the flush would
# be timed too), removes it on exit, and enters it.
enter_work_dir() {
    if [ -z "${BENCH_DIR:-}" ]; then
        BENCH_DIR=${TMPDIR:-/tmp}
        [ -d /dev/shm ] && [ -w /dev/shm ] && BENCH_DIR=/dev/shm
    fi
    work=$(mktemp -d "$BENCH_DIR/tessarine-$1.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    cd "$work" || exit 1
}

# artwork SIDE FILE: a SIDE x SIDE PNG of full-colour pixels with partial transparency, as icon artwork has.
artwork() {
    "$convert" -size "$1x$1" -seed 7 plasma:fractal \( +clone -channel G -separate \) \
        -alpha off -compose CopyOpacity -composite "PNG32:$2"
}
