#!/bin/bash
# Instructions of the patchbay's work at studio scale, counted by callgrind (exact and the same on every run; the
# machine may have no hardware counters), on the enabler's saves of patched generated studios of 8, 16, 32 and
# 62 devices:
#   open      the patchbay's open of the save against the enabler's read of it (Loader and Reader): their ratio
#   readback  the same for the patchbay's read-back after Apply or Update
#   hitmap    one rebuild of the audio panel's hit map in the spread layout, per node, against the smallest studio
#   click     one click on a cable and one on an empty place of the audio panel, against the smallest studio
#   startup   TarnRouta's start-up without its splash (the first idle time: the service, the checks, the first
#             document from the live network), per device, against the smallest studio
# Each line gives the figures and the ratio; a cost that follows what it handles keeps the "vs 8" ratios near 1.
#
# usage: bench/patchbay/patchbay-instructions.sh [build folder] [open|readback|hitmap|click|startup ...]
#        (default: build, all five; needs valgrind)
set -euo pipefail

build=${1:-build}
shift || true
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(open readback hitmap click startup)
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The inclusive count of the function whose qualified name starts with $2 in the callgrind profile $1.
inclusive() {
    callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
        awk -v name="$2" '!found && index($0, ":" name "(") { gsub(",", "", $1); print $1; found = 1 }'
}

# Runs benchmark $2 of program $1 once under callgrind, counting only inside the functions $3...; prints the
# profile's path and the iteration count.
profile() {
    local program=$1 filter=$2
    shift 2
    local out="$work/callgrind.$RANDOM" toggles=()
    for fn in "$@"; do toggles+=(--toggle-collect="$fn"); done
    valgrind --tool=callgrind "${toggles[@]}" --callgrind-out-file="$out" "$program" \
        --benchmark_filter="$filter\$" --benchmark_min_time=0.000001 \
        --benchmark_out="$out.json" --benchmark_out_format=json >/dev/null 2>&1
    local runs
    runs=$(awk -F': ' '/"iterations"/ { gsub(",", "", $2); print $2; exit }' "$out.json")
    echo "$out ${runs:-1}"
}

documents() {
    local bench="$build/bench/patchbay/patchbay_document_bench" name=$1 benchmark=$2
    [ -x "$bench" ] || { echo "no $bench: build the project first" >&2; exit 2; }
    printf '%-9s %8s %16s %16s %10s\n' "$name" devices patchbay_Ir enabler_Ir ratio
    for devices in 8 16 32 62; do
        read -r out runs < <(profile "$bench" "$benchmark/$devices/real_time" \
            'patchbay_bench::PatchbayRead(*' 'patchbay_bench::EnablerRead(*')
        local ours theirs
        ours=$(inclusive "$out" "patchbay_bench::PatchbayRead")
        theirs=$(inclusive "$out" "patchbay_bench::EnablerRead")
        awk -v d="$devices" -v n="$runs" -v o="${ours:-0}" -v t="${theirs:-0}" -v name="$name" 'BEGIN {
            printf "%-9s %8d %16.0f %16.0f %10.2f\n", name, d, o / n, t / n, (t == 0 ? 0 : o / t)
        }'
    done
}

# Per-unit instructions of one function of benchmark program $5 over the sizes, against the smallest size's.
scaled() {
    local name=$1 benchmark=$2 function=$3 unit=$4 bench="$build/bench/patchbay/${5:-patchbay_panel_bench}"
    [ -x "$bench" ] || { echo "no $bench: build the project first" >&2; exit 2; }
    printf '%-9s %8s %16s %16s %10s\n' "$name" devices Ir "Ir/$unit" "vs 8"
    local first=""
    for devices in 8 16 32 62; do
        read -r out runs < <(profile "$bench" "$benchmark/$devices" "$function(*")
        local total per
        total=$(inclusive "$out" "$function")
        per=$(awk -v n="$runs" -v t="${total:-0}" -v d="$devices" -v u="$unit" 'BEGIN {
            print (u == "node" ? t / n / (d + 1) : u == "device" ? t / n / d : t / n) }')
        [ -n "$first" ] || first=$per
        awk -v d="$devices" -v n="$runs" -v t="${total:-0}" -v p="$per" -v f="$first" -v name="$name" 'BEGIN {
            printf "%-9s %8d %16.0f %16.0f %10.2f\n", name, d, t / n, p, p / f
        }'
    done
}

for part in "${parts[@]}"; do
    case $part in
    open) documents open BM_OpenDocument ;;
    readback) documents readback BM_ReadBack ;;
    hitmap) scaled hitmap BM_HitMapRebuild 'patchbay_bench::RebuildHitMap' node ;;
    click)
        scaled click-cable BM_ClickOnCable 'patchbay_bench::ClickPanel' click
        scaled click-empty BM_ClickOnEmptyPlace 'patchbay_bench::ClickPanel' click
        ;;
    startup) scaled startup BM_StartUpWithoutTheSplash 'patchbay_bench::FirstIdle' device patchbay_startup_bench ;;
    *) echo "unknown part $part (open, readback, hitmap, click, startup)" >&2; exit 2 ;;
    esac
done
