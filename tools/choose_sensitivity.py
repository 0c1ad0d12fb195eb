#!/usr/bin/env python3
"""Chooses the confidences of the lower sensitivity levels on the training recordings only.

Usage: tools/choose_sensitivity.py --cli BUILD/src/cli/dormivox-cli [--nights DIR] [DATA_DIR]

Runs `dormivox-cli classify` (sensitivity 3, and the fixed rules alone) over the calibration part
of train_classifier.py's split (training recordings the network was not fitted on; nothing held out
is loaded), and replays each segment's verdict for candidate confidences of the two lower levels:
at low and very low, a heuristic snoring verdict is overruled when the latest reading's top label is
another sound above the level's confidence; at very low the primary-band rule also needs a snore
confidence above a floor. Prints, per candidate, the snoring segments kept and the other sounds'
segments still called snoring, with a room's steady "noise" not overruling (the engine's rule) and,
for comparison, overruling like the other sounds. With --nights, the same for the calibration
nights in DIR (calibration-night-SEED.wav and .csv of `tools/build_night.py --calibration`), per
night, by their ground truth.
"""
import argparse
import csv
import io
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.signal import resample_poly

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import classifier_eval as ev  # noqa: E402
import evaluate_classifier as ec  # noqa: E402
import train_classifier as tc  # noqa: E402

NOT_OTHER = {"", "snoring", "snore", "breathing", "wheeze", "silence", "noise"}


def rows(cli, files, options):
    out = subprocess.run([cli, "classify"] + files + options, check=True, capture_output=True, text=True).stdout
    return list(csv.DictReader(io.StringIO(out)))


def verdict(medium, rules, other_needed, floor, noise_overrules=False):
    """Snoring at a lower level, from the medium and rules-only rows of one segment."""
    if medium["snore_level"].lower() not in ev.SNORING_LEVELS:
        return False
    conf = float(medium["classifier_snore_confidence"] or 0)
    top, top_conf = medium["classifier_top_label"], float(medium["classifier_top_confidence"] or 0)
    if conf > 0.35:  # classifier-led: never overruled
        return True
    if (top not in NOT_OTHER or noise_overrules and top == "noise") and top_conf > other_needed:
        return False
    fusion = conf > 0.2
    band = rules["snore_level"].lower() in ev.SNORING_LEVELS
    return fusion or (band and conf > floor)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("data", nargs="?", default=os.path.join(tc.REPO, "..", "shared", "data"))
    ap.add_argument("--cli", required=True)
    ap.add_argument("--rate", type=int, default=48000)
    ap.add_argument("--nights", help="also replay the calibration nights in this folder")
    args = ap.parse_args()
    streams = [s for s in list(tc.kaggle_streams(args.data)) + list(tc.audioset_streams(args.data))
               if s[2] == tc.CALIBRATION]
    streams += list(tc.real_streams(args.data, (tc.CALIBRATION,)))
    nights = tc.calibration_night_files(args.nights) if args.nights else []
    with tempfile.TemporaryDirectory() as d:
        files, snoring = [], {}
        for i, (name, cls, _, r, x, _) in enumerate(streams):
            path = os.path.join(d, "%04d.wav" % i)
            ec.write_wav(path, args.rate, resample_poly(x, args.rate, r))
            files.append(path)
            snoring[path] = cls == "snoring"
        # The nights go through the same two runs as the clips.
        wavs = [wav for wav, _ in nights]
        medium = rows(args.cli, files + wavs, ["--sensitivity", "3"])
        rules = rows(args.cli, files + wavs, ["--no-classifier"])
    by_file = {}
    for m, r in zip(medium, rules):
        by_file.setdefault(m["file"], []).append((m, r))
    pairs = [(snoring[f], m, r) for f in files for m, r in by_file.get(f, [])]
    sets = [("calibration clips", [p for p in pairs if p[0]], [p for p in pairs if not p[0]])]
    for wav, kinds in nights:
        night = [(k, m, r) for k, (m, r) in zip(kinds, by_file.get(wav, []))]
        sets.append((os.path.basename(wav), [(True, m, r) for k, m, r in night if k == "snoring"],
                     [(False, m, r) for k, m, r in night if k == "other"]))

    def shares(other_needed, floor, noise_overrules=False):
        return [(np.mean([verdict(m, r, other_needed, floor, noise_overrules) for _, m, r in pos]),
                 np.mean([verdict(m, r, other_needed, floor, noise_overrules) for _, m, r in neg]))
                for _, pos, neg in sets]

    base = shares(2.0, -1.0)
    print("medium: " + "; ".join("%s: snoring %.3f of %d, other sounds %.3f of %d" % (
        name, b[0], len(pos), b[1], len(neg)) for (name, pos, neg), b in zip(sets, base)))
    for other_needed in (0.9, 0.8, 0.7, 0.6, 0.5, 0.4):
        for floor in (-1.0, 0.02, 0.05, 0.1, 0.19):
            for noise_overrules in (False, True):
                figures = shares(other_needed, floor, noise_overrules)
                print("other above %.2f, band floor %5.2f%s: %s" % (
                    other_needed, floor, ", noise too" if noise_overrules else "", "; ".join(
                        "snoring %.3f (%+.3f), other %.3f" % (kept, kept - b[0], false)
                        for (kept, false), b in zip(figures, base))))


if __name__ == "__main__":
    main()
