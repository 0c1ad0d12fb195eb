#!/usr/bin/env bash
# End-to-end benchmark of dormivox-cli analyze on two 8-hour 48-kHz demo nights and a room's noise
# alone at -68 dBFS (tools/build_night.py: a low rumble that swells and fades), measured against
# the ffmpeg command line in the same run:
#   quiet night (no snoring):       analyze ≤ 1.3 × (ffmpeg decode)
#   room's noise alone:             analyze ≤ 1.3 × (ffmpeg decode)
#   night with 25 % snoring,
#   "Snore Episodes" mode:          analyze ≤ 1.5 × (ffmpeg decode + ffmpeg AAC 64 kb/s encode of
#                                                    the kept share of the audio)
#   peak memory of analyze:         < 150 MB in both
# Usage: bench/bench_cli.sh [BUILD_DIR] [HOURS]   (default: build, 8)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
hours="${2:-8}"
cli="$build/src/cli/dormivox-cli"
work="$build/bench-cli"
share=0.25
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# Seconds and peak resident memory (kB) of a command, from /usr/bin/time -v.
measure() { # name command...
    local name="$1"; shift
    /usr/bin/time -v "$@" >/dev/null 2>"$work/$name.time"
    local secs kb
    secs="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/$name.time" |
            awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')"
    kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/$name.time")"
    echo "$secs $kb"
}

echo "Generating three ${hours}-hour 48-kHz nights…"
"$cli" demo-night -o "$work/quiet.wav" --hours "$hours" --snoring-share 0 --seed 11
"$cli" demo-night -o "$work/snoring.wav" --hours "$hours" --snoring-share "$share" --seed 12
"${PYTHON:-python3}" "$root/tools/build_night.py" --seed 13 --hours "$hours" --room-only -68 --out "$work" >/dev/null
kept="$(awk -v h="$hours" -v s="$share" 'BEGIN { print h * 3600 * s }')"

read -r quietDecode _ <<<"$(measure quiet-ffmpeg ffmpeg -v error -i "$work/quiet.wav" -f null -)"
read -r quietAnalyze quietKB <<<"$(measure quiet-analyze "$cli" analyze "$work/quiet.wav" \
    --data-dir "$work/data-quiet" --mode "Snore Episodes")"
read -r roomDecode _ <<<"$(measure room-ffmpeg ffmpeg -v error -i "$work/room-13.wav" -f null -)"
read -r roomAnalyze roomKB <<<"$(measure room-analyze "$cli" analyze "$work/room-13.wav" \
    --data-dir "$work/data-room" --mode "Snore Episodes")"
read -r snoreDecode _ <<<"$(measure snore-ffmpeg ffmpeg -v error -i "$work/snoring.wav" -f null -)"
read -r snoreEncode _ <<<"$(measure snore-aac ffmpeg -v error -t "$kept" -i "$work/snoring.wav" \
    -c:a aac -b:a 64k -f null -)"
read -r snoreAnalyze snoreKB <<<"$(measure snore-analyze "$cli" analyze "$work/snoring.wav" \
    --data-dir "$work/data-snoring" --mode "Snore Episodes")"

awk -v qd="$quietDecode" -v qa="$quietAnalyze" -v qm="$quietKB" \
    -v rd="$roomDecode" -v ra="$roomAnalyze" -v rm="$roomKB" \
    -v sd="$snoreDecode" -v se="$snoreEncode" -v sa="$snoreAnalyze" -v sm="$snoreKB" '
function verdict(ok) { return ok ? "ok" : "TOO SLOW/BIG" }
BEGIN {
    qr = qa / qd; rr = ra / rd; sr = sa / (sd + se)
    printf "quiet night:   ffmpeg decode %.2f s, analyze %.2f s, ratio %.2f (≤ 1.30: %s), peak %.1f MB (%s)\n",
           qd, qa, qr, verdict(qr <= 1.3), qm / 1024, verdict(qm / 1024 < 150)
    printf "room at -68 dBFS: ffmpeg decode %.2f s, analyze %.2f s, ratio %.2f (≤ 1.30: %s), peak %.1f MB (%s)\n",
           rd, ra, rr, verdict(rr <= 1.3), rm / 1024, verdict(rm / 1024 < 150)
    printf "snoring night: ffmpeg decode %.2f s + AAC encode %.2f s, analyze %.2f s, ratio %.2f (≤ 1.50: %s), peak %.1f MB (%s)\n",
           sd, se, sa, sr, verdict(sr <= 1.5), sm / 1024, verdict(sm / 1024 < 150)
    exit !(qr <= 1.3 && rr <= 1.3 && sr <= 1.5 && qm / 1024 < 150 && rm / 1024 < 150 && sm / 1024 < 150)
}'
