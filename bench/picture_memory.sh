#!/usr/bin/env bash
# Peak resident memory of the program (headless) against the service double, with picture bombs (a small PNG
# that decodes to 5000 x 5000) as every cover, beside the same run with the double's ordinary covers. Each run
# lasts long enough for the first batch and its covers to arrive, then the time-out ends it (a run that ends by
# itself before is a failure); GNU time gives the peak. Goal: within 1.5x.
#   bench/picture_memory.sh [seconds per run, default 10] [runs of each, default 3]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLORA_BUILD_DIR:-$root/build}
seconds=${1:-10}
runs=${2:-3}
[ -x /usr/bin/time ] || { echo "picture_memory: GNU time is needed (apt-get install time)" >&2; exit 1; }
work=$(mktemp -d)
double=""
trap '[ -n "$double" ] && kill "$double" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

# peak <double options...>: one run of the program against a fresh double; prints its peak in KiB.
peak() {
  mkdir -p "$work/ca"
  "$build/servicedouble/quillora-servicedouble" --ca-dir "$work/ca" "$@" >"$work/double.log" 2>&1 &
  double=$!
  for _ in $(seq 300); do
    grep -q "Press Ctrl+C" "$work/double.log" && break
    sleep 0.1
  done
  grep -q "Press Ctrl+C" "$work/double.log" || { cat "$work/double.log" >&2; echo "picture_memory: no double" >&2; exit 1; }
  local ca connect
  ca=$(sed -n 's/^  CA file: *//p' "$work/double.log")
  connect=$(sed -n 's/^  connect-to: *//p' "$work/double.log" | paste -sd, -)
  rm -rf "$work/data"
  QUILLORA_DATA_ROOT="$work/data" /usr/bin/time -v -o "$work/time.txt" \
    timeout -s TERM "$seconds" "$build/app/quillora" --service-host=quillora.test --ca-file="$ca" \
    --connect-to="$connect" >/dev/null 2>&1 || true
  kill "$double" 2>/dev/null
  wait "$double" 2>/dev/null || true
  double=""
  grep -q "Exit status: 124" "$work/time.txt" || { cat "$work/time.txt" >&2; exit 1; }
  sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time.txt"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

ordinary=$(for _ in $(seq "$runs"); do peak; done | median)
bombs=$(for _ in $(seq "$runs"); do peak --picture-bombs; done | median)
echo "peak resident memory, median of $runs runs of ${seconds} s:"
echo "  ordinary covers (reference): $((ordinary / 1024)) MiB"
echo "  picture bombs as every cover: $((bombs / 1024)) MiB"
awk -v b="$bombs" -v o="$ordinary" 'BEGIN { printf "  ratio: %.2fx (goal: within 1.5x)\n", b / o }'
