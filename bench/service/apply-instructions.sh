#!/bin/bash
# Instructions the enabler executes for one apply of a saved configuration (tCMS::setConfiguration: the text
# read into a document, the restore and the phase adjustment), counted by callgrind on the apply benchmark's
# studios of 2, 8, 32 and 62 devices. The machine may have no hardware counters; callgrind's count is exact and
# the same on every run. Per device, and against the smallest studio's figure: an apply that grows linearly keeps
# the ratio near 1. The read and the restore with the phase adjustment are shown apart.
#
# usage: bench/service/apply-instructions.sh [build folder]   (default: build; needs valgrind)
set -euo pipefail

build=${1:-build}
bench="$build/bench/service/service_apply_bench"
[ -x "$bench" ] || { echo "no $bench: build the project first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The inclusive count of the function whose name starts with $2 in the callgrind profile $1.
inclusive() {
    callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
        awk -v name="$2" '!found && index($0, ":" name "(") { gsub(",", "", $1); print $1; found = 1 }'
}

printf '%8s %14s %12s %10s %12s %12s\n' devices Ir/apply Ir/device vs_first read/device apply/device
first=""
for devices in 2 8 32 62; do
    out="$work/callgrind.$devices"
    # One iteration: the shortest minimum time stops the benchmark after its first run.
    valgrind --tool=callgrind --toggle-collect='tCMS::setConfiguration(*' --callgrind-out-file="$out" \
        "$bench" --benchmark_filter="BM_ApplySavedConfiguration/$devices\$" --benchmark_min_time=0.000001 \
        --benchmark_out="$work/run.$devices.json" --benchmark_out_format=json >/dev/null 2>&1
    runs=$(awk -F': ' '/"iterations"/ { gsub(",", "", $2); print $2; exit }' "$work/run.$devices.json")
    total=$(awk '/^totals:/ { print $2 }' "$out")
    read=$(inclusive "$out" "Reader::read")
    apply=$(inclusive "$out" "tCMS::applyConfiguration")
    awk -v d="$devices" -v n="$runs" -v t="$total" -v r="${read:-0}" -v a="${apply:-0}" -v f="$first" 'BEGIN {
        per = t / n / d
        printf "%8d %14.0f %12.0f %10.2f %12.0f %12.0f\n", d, t / n, per, (f == "" ? 1 : per / f), r / n / d, a / n / d
    }'
    [ -n "$first" ] || first=$(awk -v n="$runs" -v t="$total" -v d="$devices" 'BEGIN { print t / n / d }')
done
