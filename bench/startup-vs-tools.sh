#!/bin/sh
# shellcheck source-path=SCRIPTDIR
# Start-up cost: tessarine-cli --version against icotool --version, in one run, whole processes. Build
# scripts start the tool once per icon, so on small jobs start-up is most of the time.
# Usage: bench/startup-vs-tools.sh path/to/tessarine-cli [runs]
# Needs icotool (icoutils); hyperfine when installed (scripts/install-deps bench), else a shell loop.
set -eu

cli=${1:?usage: bench/startup-vs-tools.sh path/to/tessarine-cli [runs]}
runs=${2:-200}
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")
# shellcheck source=vs-tools-common.sh
. "$(dirname "$0")/vs-tools-common.sh"
command -v icotool >/dev/null || { echo "startup-vs-tools: icotool missing (icoutils)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "startup-vs-tools: hyperfine missing (scripts/install-deps bench)" >&2; exit 1; }

enter_work_dir startup
icotool=$(command -v icotool)
echo "tessarine-cli: $(file -b "$cli" | cut -d, -f1-5)"
hyperfine -N --warmup 10 --runs "$runs" --style basic --export-csv times.csv \
    -n tessarine-cli "$cli --version" -n icotool "$icotool --version" >&2
# Within 1.5x of icotool: icotool faster by at most 1.5, so tessarine-cli's factor at least 1 / 1.5.
awk -F, 'NR > 1 { print $2, $5 + $6 }' times.csv \
    | report "--version, mean of $runs runs:" "icotool=0.67"
