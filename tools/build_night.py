#!/usr/bin/env python3
"""Builds a night as it happens from held-out recordings, with ground truth, and scores the engine.

Usage: tools/build_night.py --seed N [--hours 1] [--out DIR] [--cli BUILD/src/cli/dormivox-cli] [--calibration] [DATA_DIR]
       tools/build_night.py --seed N --room-only DBFS [--hours 8] [--out DIR]

The night (48 kHz, 16-bit WAV) is a quiet room's noise at -66 dBFS with snoring clips and other
sounds at -48 to -28 dBFS placed at random, none overlapping. Only recordings the classifier never
trained on are used: the held-out kaggle snoring and other sounds, the held-out clean AudioSet clips
and the held-out groups of real-sounds/ (train_classifier.py's split). The same seed gives the same
night. Ground truth per 5-s segment (night-SEED.csv): "snoring" when snoring covers at least 2.5 s
of it, "other" when another sound covers at least 1 s and no snoring does, "quiet" when nothing is
placed in it, else "mixed" (not scored).

With --cli it runs `dormivox-cli classify` over the night at sensitivities 3, 2 and 1 and with the
fixed rules alone, and prints the share of snoring segments found, of other-sound segments called
snoring and of quiet segments called snoring, and the snoring found by its source (AudioSet clips,
kaggle joins, real snoring), by segment and by clip placed (found when one of its segments is), and the
snoring recordings with the most segments missed at sensitivity 3.

With --calibration the night (calibration-night-SEED.wav/.csv) is built from the calibration part
instead: training recordings the network was not fitted on, for choosing the engine's rules on
without touching the held-out part.

With --room-only it writes the room's noise alone at that level (room-SEED.wav), nothing placed in
it and no data needed: the quiet night of bench/bench_cli.sh.
"""
import argparse
import csv
import io
import os
import subprocess
import sys
import wave

import numpy as np
from scipy.signal import butter, lfilter, resample_poly, sosfilt, sosfilt_zi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import classifier_eval as ev  # noqa: E402
import train_classifier as tc  # noqa: E402

RATE = 48000
SEGMENT = ev.SEGMENT_SECONDS  # the engine's segment, as the ground truth is kept per segment
ROOM_DBFS = -66.0
EVENT_DBFS = (-48.0, -28.0)
SNORING_SHARE = 0.5          # of the placed clips
EVENTS_PER_HOUR = 150
SOURCE_NAMES = {"audioset": "AudioSet clips", "kaggle snoring": "kaggle joins", "snoring": "real snoring"}
MISSED_LISTED = 8  # snoring recordings listed by segments missed
RUNS = (("3", ["--sensitivity", "3"]), ("rules", ["--no-classifier"]), ("2", ["--sensitivity", "2"]),
        ("1", ["--sensitivity", "1"]))


def clips(data, part=tc.HELD_OUT):
    """(snoring clips, other-sound clips) of one part of the split: lists of (category, samples at RATE,
    the recording's name)."""
    snoring, other = [], []
    streams = [s for s in list(tc.kaggle_streams(data)) + list(tc.audioset_streams(data)) if s[2] == part]
    streams += list(tc.real_streams(data, (part,)))
    for name, cls, _, rate, x, cat in streams:
        if cat == "audioset" and not name.startswith("clean/"):
            continue
        y = resample_poly(x, RATE, rate)
        if cls == "snoring":
            step = int(10 * RATE)  # long joins as 10-s clips
            starts = range(0, max(1, len(y) - RATE), step)
            snoring += [(cat, y[i:i + step], "%s@%ds" % (name, i // RATE) if len(starts) > 1 else name)
                        for i in starts]
        else:
            other.append((cat, y, name))
    return snoring, other


def level(x):
    return 20 * np.log10(np.sqrt(np.mean(x ** 2)) + 1e-12)


class RoomNoise:
    """Smooth low noise (half white, half leaky-integrated) with a faint hum, continuous across chunks."""

    def __init__(self, rng):
        self.rng = rng
        self.sos = butter(2, rng.uniform(1500, 5000), btype="low", fs=RATE, output="sos")
        self.zi = sosfilt_zi(self.sos) * 0
        self.leak = np.zeros(1)
        self.hum = rng.uniform(0.0, 0.3)
        self.mains = rng.choice([50.0, 60.0])
        self.t = 0

    def chunk(self, n):
        white = self.rng.standard_normal(n)
        low, self.leak = lfilter([0.05], [1, -0.999], white, zi=self.leak)
        y, self.zi = sosfilt(self.sos, 0.5 * low + 0.5 * white, zi=self.zi)
        t = (self.t + np.arange(n)) / RATE
        self.t += n
        return y + self.hum * np.std(y) * np.sin(2 * np.pi * self.mains * t)


def plan(rng, seconds, snoring, other):
    """Non-overlapping events: (start s, category, is snoring, samples at their level, recording)."""
    count = int(EVENTS_PER_HOUR * seconds / 3600)
    cats = sorted({c for c, _, _ in other})
    events, busy = [], []
    for _ in range(count):
        is_snore = rng.random() < SNORING_SHARE
        if is_snore:
            cat, x, name = snoring[int(rng.integers(len(snoring)))]
        else:
            cat = cats[int(rng.integers(len(cats)))]
            pool = [(y, n) for c, y, n in other if c == cat]
            x, name = pool[int(rng.integers(len(pool)))]
            take = min(len(x), int(rng.uniform(2, 15) * RATE))
            first = int(rng.integers(0, len(x) - take + 1))
            x = x[first:first + take]
        x = x * 10 ** ((rng.uniform(*EVENT_DBFS) - level(x)) / 20)
        for _ in range(50):
            start = rng.uniform(0, seconds - len(x) / RATE)
            end = start + len(x) / RATE
            if all(end + 1 < a or start > b + 1 for a, b in busy):
                busy.append((start, end))
                events.append((start, cat, is_snore, x, name))
                break
    return sorted(events, key=lambda e: e[0])


def truth(events, seconds):
    rows = []
    for s in range(int(seconds // SEGMENT)):
        a, b = s * SEGMENT, (s + 1) * SEGMENT
        cover = {True: 0.0, False: 0.0}
        cats = set()
        for start, cat, is_snore, x, _ in events:
            overlap = min(b, start + len(x) / RATE) - max(a, start)
            if overlap > 0:
                cover[is_snore] += overlap
                cats.add(cat)
        kind = ("snoring" if cover[True] >= 2.5 else "quiet" if not cats else
                "other" if cover[False] >= 1.0 and cover[True] == 0 else "mixed")
        rows.append((s, kind, ";".join(sorted(cats))))
    return rows


def write_night(path, rng, seconds, events, room_dbfs=ROOM_DBFS):
    noise = RoomNoise(rng)
    n_total = int(seconds * RATE)
    chunk = 60 * RATE
    gain = None
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        for first in range(0, n_total, chunk):
            n = min(chunk, n_total - first)
            y = noise.chunk(n)
            if gain is None:
                gain = 10 ** ((room_dbfs - level(y)) / 20)
            y = y * gain
            for start, _, _, x, _ in events:
                a = int(start * RATE)
                lo, hi = max(a, first), min(a + len(x), first + n)
                if lo < hi:
                    y[lo - first:hi - first] += x[lo - a:hi - a]
            w.writeframes((np.clip(y, -1, 1 - 1 / 32768) * 32768).astype("<i2").tobytes())


def clip_segments(events, rows):
    """Per snoring clip placed: its source, its recording and the snoring segments it covers."""
    out = []
    for start, cat, is_snore, x, name in events:
        if not is_snore:
            continue
        end = start + len(x) / RATE
        segs = [s for s, kind, _ in rows if kind == "snoring" and s * SEGMENT < end and (s + 1) * SEGMENT > start]
        if segs:
            out.append((cat, name, segs))
    return out


def score(cli, wav, rows, events):
    """The three shares of every run, then the snoring found by where it came from: AudioSet's labels
    are weak (snoring somewhere in the 10 s), so some of its segments hold none; the clips with at
    least one segment found count each clip the way the held-out clip figures do."""
    print("| run | snoring segments found | other-sound segments called snoring | quiet segments called snoring |")
    print("|---|---:|---:|---:|")
    sources = sorted({cats for _, kind, cats in rows if kind == "snoring"},
                     key=lambda c: -sum(1 for _, k, cs in rows if k == "snoring" and cs == c))[:3]
    by_source, by_clip = [], []
    placed = clip_segments(events, rows)
    clips_of = [[segs for cat, _, segs in placed if cat == c] for c in sources]
    called_by_run = {}
    for key, options in RUNS:
        out = subprocess.run([cli, "classify", wav] + options, check=True, capture_output=True, text=True).stdout
        called = [r["snore_level"].lower() in ev.SNORING_LEVELS for r in csv.DictReader(io.StringIO(out))]
        share = {}
        for kind in ["snoring", "other", "quiet"] + [("snoring", c) for c in sources]:
            idx = [s for s, k, cats in rows if s < len(called) and kind in (k, (k, cats))]
            share[kind] = (100.0 * sum(called[s] for s in idx) / max(1, len(idx)), len(idx))
        called_by_run[key] = called
        name = "rules alone" if key == "rules" else "sensitivity " + key
        print("| %s | %.1f %% of %d | %.1f %% of %d | %.2f %% of %d |" % (
            name, *share["snoring"], *share["other"], *share["quiet"]), flush=True)
        by_source.append((name, [share[("snoring", c)] for c in sources]))
        by_clip.append((name, [(100.0 * sum(any(called[s] for s in segs if s < len(called)) for segs in cs) /
                                max(1, len(cs)), len(cs)) for cs in clips_of]))
    print()
    print("| run | " + " | ".join("snoring found: " + SOURCE_NAMES.get(c, c) for c in sources) + " |")
    print("|---|" + "---:|" * len(sources))
    for name, shares in by_source:
        print("| %s | " % name + " | ".join("%.1f %% of %d" % s for s in shares) + " |")
    print()
    print("| run | " + " | ".join(SOURCE_NAMES.get(c, c) + " with a segment found" for c in sources) + " |")
    print("|---|" + "---:|" * len(sources))
    for name, shares in by_clip:
        print("| %s | " % name + " | ".join("%.1f %% of %d" % s for s in shares) + " |")
    # A few recordings, placed many times, can hold most of what is missed.
    called = called_by_run["3"]
    missed = {}
    for _, clip, segs in placed:
        m = missed.setdefault(clip, [0, 0])
        m[0] += sum(1 for s in segs if s < len(called) and not called[s])
        m[1] += len(segs)
    worst = sorted(((m, n, clip) for clip, (m, n) in missed.items() if m), reverse=True)[:MISSED_LISTED]
    if worst:
        print()
        print("| snoring recording (sensitivity 3) | segments missed |")
        print("|---|---:|")
        for m, n, clip in worst:
            print("| %s | %d of %d |" % (clip, m, n))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("data", nargs="?", default=os.path.join(tc.REPO, "..", "shared", "data"))
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--hours", type=float, default=1.0)
    ap.add_argument("--out", default=".")
    ap.add_argument("--cli", help="score the night with this dormivox-cli")
    ap.add_argument("--calibration", action="store_true",
                    help="build it from the calibration part instead (training recordings the network was not"
                         " fitted on), to choose the reading's rules on")
    ap.add_argument("--room-only", type=float, metavar="DBFS", help="write only the room's noise at this level")
    args = ap.parse_args()
    rng = np.random.default_rng(args.seed)
    seconds = args.hours * 3600
    os.makedirs(args.out, exist_ok=True)
    if args.room_only is not None:
        wav = os.path.join(args.out, "room-%d.wav" % args.seed)
        write_night(wav, rng, seconds, [], args.room_only)
        print(wav)
        return
    snoring, other = clips(args.data, tc.CALIBRATION if args.calibration else tc.HELD_OUT)
    events = plan(rng, seconds, snoring, other)
    rows = truth(events, seconds)
    stem = ("calibration-night-%d" if args.calibration else "night-%d") % args.seed
    wav = os.path.join(args.out, stem + ".wav")
    write_night(wav, rng, seconds, events)
    with open(os.path.join(args.out, stem + ".csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["segment", "start_s", "truth", "sounds"])
        for s, kind, cats in rows:
            w.writerow([s, s * SEGMENT, kind, cats])
    print("night %d: %s" % (args.seed, ", ".join("%s %d" % (k, sum(1 for r in rows if r[1] == k))
                                                 for k in ("snoring", "other", "quiet", "mixed"))), flush=True)
    if args.cli:
        score(args.cli, wav, rows, events)


if __name__ == "__main__":
    main()
