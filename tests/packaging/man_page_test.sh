#!/bin/sh
# A man page renders without a warning from man and has the sections a reader looks for.
# Usage: man_page_test.sh PAGE.1.gz
set -u
warnings=$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "FAILED: man warns about $1:"
    echo "$warnings"
    exit 1
fi
text=$(MANWIDTH=80 man -l "$1" 2>/dev/null)
status=0
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    if ! printf '%s\n' "$text" | grep -qx "$section"; then
        echo "FAILED: $1 has no $section section"
        status=1
    fi
done
[ $status -eq 0 ] && echo "ok: $1 renders with every section"
exit $status
