#!/bin/sh
# Runs every fuzz target for SECONDS each, one after the other, at the lowest priority.
# Usage: fuzz/run-all.sh BUILD_DIR SECONDS   (BUILD_DIR holds the fuzz_* programs)
# Each target grows a working corpus under BUILD_DIR/corpus/<name>, seeded from fuzz/corpus/<name>;
# crashes land in BUILD_DIR/crashes/<name>/. Exits non-zero when any target found one. A decoder that asks
# for far more memory than a frame needs is a finding, so the memory limits are tight.
set -u
build=${1:?usage: fuzz/run-all.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz/run-all.sh BUILD_DIR SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for seeds in "$here"/corpus/*/; do
    name=$(basename "$seeds")
    program="$build/fuzz_$name"
    if [ ! -x "$program" ]; then
        echo "run-all: no $program" >&2
        status=1
        continue
    fi
    mkdir -p "$build/corpus/$name" "$build/crashes/$name"
    echo "== $name: ${seconds}s"
    if ! nice -n 19 "$program" -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=256 -rss_limit_mb=512 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$name/" "$build/corpus/$name" "$seeds"; then
        echo "run-all: $name found a crash; see $build/crashes/$name/" >&2
        status=1
    fi
done
exit $status
