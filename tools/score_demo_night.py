#!/usr/bin/env python3
"""Scores the demo night's snoring as the app decides it, against the generator's own plan.

Usage: tools/score_demo_night.py --cli BUILD/src/cli/dormivox-cli [--hours 1] [--rate 48000]
       SEED:SHARE ...

For each SEED:SHARE, writes `dormivox-cli demo-night --seed SEED --snoring-share SHARE --plan`,
runs `dormivox-cli classify` over it and prints the share of its snoring segments (a bout covers at
least 2.5 s of the segment) that end with a snoring level, and how many of its other segments (no
bout in them) do.
"""
import argparse
import csv
import io
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import classifier_eval as ev  # noqa: E402

SEGMENT = ev.SEGMENT_SECONDS


def bouts(plan):
    with open(plan, newline="") as f:
        return [(float(r["start_s"]), float(r["start_s"]) + float(r["duration_s"]))
                for r in csv.DictReader(f) if r["kind"] == "snoring"]


def covered(spans, a, b):
    return sum(max(0.0, min(b, e) - max(a, s)) for s, e in spans)


def score(cli, seed, share, hours, rate, folder):
    wav, plan = os.path.join(folder, "demo-%d.wav" % seed), os.path.join(folder, "demo-%d.csv" % seed)
    subprocess.run([cli, "demo-night", "-o", wav, "--hours", str(hours), "--seed", str(seed),
                    "--snoring-share", str(share), "--rate", str(rate), "--plan", plan], check=True)
    out = subprocess.run([cli, "classify", wav, "--data-dir", folder], check=True, capture_output=True, text=True)
    spans = bouts(plan)
    found = snoring = added = other = 0
    for row in csv.DictReader(io.StringIO(out.stdout)):
        start = float(row["start_s"])
        cover = covered(spans, start, start + SEGMENT)
        called = row["snore_level"].lower() in ev.SNORING_LEVELS
        if cover >= SEGMENT / 2:
            snoring += 1
            found += called
        elif cover == 0:
            other += 1
            added += called
    print("seed %d, share %g: %.1f %% of %d snoring segments found; %d of %d other segments called snoring"
          % (seed, share, 100.0 * found / max(1, snoring), snoring, added, other), flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--cli", required=True)
    ap.add_argument("--hours", type=float, default=1.0)
    ap.add_argument("--rate", type=int, default=48000)
    ap.add_argument("nights", nargs="+", metavar="SEED:SHARE")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        for night in args.nights:
            seed, share = night.split(":")
            score(args.cli, int(seed), float(share), args.hours, args.rate, folder)


if __name__ == "__main__":
    main()
