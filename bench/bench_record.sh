#!/usr/bin/env bash
# CPU cost of a night in the app: the real app runs offscreen and records a 48-kHz demo recording
# through --audio-input (replayed in real time, as a microphone would deliver it). Measured as the
# process's CPU time (user + system) over the night, as a share of one core:
#   quiet room, screen dimmed                        ≤ 1 %
#   continuous snoring, "Snore Episodes", dimmed     ≤ 2 %
#   continuous snoring, recording face shown         ≤ 5 %
# and, beside them, the headless pipeline on the same recordings (dormivox-cli analyze --realtime).
# Each case takes MINUTES of wall time; at most two run at once.
# Usage: bench/bench_record.sh [BUILD_DIR] [MINUTES] [CASE...]
#   CASE: app-quiet-dimmed app-snoring-dimmed app-snoring-shown cli-quiet cli-snoring (default all)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
minutes="${2:-10}"
shift $(( $# < 2 ? $# : 2 ))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(app-quiet-dimmed app-snoring-dimmed app-snoring-shown cli-quiet cli-snoring)
app="${DORMIVOX_APP:-$build/src/app/dormivox}"
cli="${DORMIVOX_CLI:-$build/src/cli/dormivox-cli}"
work="${DORMIVOX_BENCH_DIR:-$build/bench-record}"
mkdir -p "$work"
hours="$(awk -v m="$minutes" 'BEGIN { print m / 60 }')"
seconds="$(awk -v m="$minutes" 'BEGIN { print m * 60 }')"

recording() { # quiet|snoring -> path
    local file="$work/$1-${minutes}min.wav" share=0 seed=21
    [ "$1" = snoring ] && share=1 seed=22
    [ -f "$file" ] || "$cli" demo-night -o "$file" --hours "$hours" --snoring-share "$share" --seed "$seed"
    echo "$file"
}

# Settings of a fresh data folder: onboarding done, the night's mode and the dimming delay.
prepare_data() { # dir dimDelaySeconds
    rm -rf "$1"
    mkdir -p "$1/Dormivox"
    printf '[General]\nhasCompletedOnboarding=true\nrecordingMode=Snore Episodes\nscreenDimDelay=%s\nappLanguage=en\n' \
        "$2" >"$1/Dormivox/Dormivox.ini"
}

# Runs a command and prints "cpu_seconds wall_seconds" of the whole process, plus the CPU share
# of the steady part (from 20 s after the start to 5 s before the end of the recording).
measure() { # name seconds command...
    local name="$1" length="$2"; shift 2
    python3 - "$length" "$@" >"$work/$name.result" 2>"$work/$name.log" <<'PY'
import os, resource, subprocess, sys, time
length = float(sys.argv[1]); cmd = sys.argv[2:]
def cpu(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_QUICK_BACKEND="software")
start = time.monotonic()
p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=sys.stderr)
time.sleep(20); c0, t0 = cpu(p.pid), time.monotonic()
time.sleep(max(length - 25, 1)); c1, t1 = cpu(p.pid), time.monotonic()
if any(a.endswith("/dormivox") for a in cmd):
    time.sleep(15)       # the night stops at the end of the file and its results are shown
    p.terminate()
p.wait()
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
total = usage.ru_utime + usage.ru_stime; wall = time.monotonic() - start
print(f"{total:.2f} {wall:.1f} {100 * (c1 - c0) / (t1 - t0):.2f} {100 * total / wall:.2f}")
PY
}

run_case() {
    local name="$1" kind="${1#*-}"; kind="${kind%%-*}"
    local file; file="$(recording "$kind")"
    case "$1" in
    app-*)
        local dim=5; [[ "$1" == *-shown ]] && dim=86400
        prepare_data "$work/data-$1" "$dim"
        measure "$1" "$seconds" nice -n 10 "$app" --data-dir "$work/data-$1" --audio-input "$file" --start-night ;;
    cli-*)
        rm -rf "$work/data-$1"
        measure "$1" "$seconds" nice -n 10 "$cli" analyze "$file" --data-dir "$work/data-$1" \
            --mode "Snore Episodes" --realtime ;;
    esac
    read -r cpu wall steady whole <"$work/$1.result"
    printf '%-20s CPU %7.2f s over %6.1f s: %5.2f %% of one core (steady part %5.2f %%)\n' \
        "$1" "$cpu" "$wall" "$whole" "$steady"
}

recording quiet >/dev/null; recording snoring >/dev/null
running=0
for c in "${cases[@]}"; do
    run_case "$c" &
    running=$((running + 1))
    if [ "$running" -ge 2 ]; then wait -n; running=$((running - 1)); fi
done
wait
