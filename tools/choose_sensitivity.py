#!/usr/bin/env python3
"""Chooses the confidences of the lower sensitivity levels on the training recordings only.

Usage: tools/choose_sensitivity.py --cli BUILD/src/cli/dormivox-cli [DATA_DIR]

Runs `dormivox-cli classify` (sensitivity 3, and the fixed rules alone) over the calibration part
of train_classifier.py's split (training recordings the network was not fitted on; nothing held out
is loaded), and replays each segment's verdict for candidate confidences of the two lower levels:
at low and very low, a heuristic snoring verdict is overruled when the latest reading's top label is
another sound above the level's confidence; at very low the primary-band rule also needs a snore
confidence above a floor. Prints, per candidate, the snoring segments kept and the other sounds'
segments still called snoring.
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
import evaluate_classifier as ec  # noqa: E402
import train_classifier as tc  # noqa: E402

NOT_OTHER = {"", "snoring", "snore", "breathing", "wheeze", "silence"}


def rows(cli, files, options):
    out = subprocess.run([cli, "classify"] + files + options, check=True, capture_output=True, text=True).stdout
    return list(csv.DictReader(io.StringIO(out)))


def verdict(medium, rules, other_needed, floor):
    """Snoring at a lower level, from the medium and rules-only rows of one segment."""
    if medium["snore_level"].lower() not in ec.SNORING_LEVELS:
        return False
    conf = float(medium["classifier_snore_confidence"] or 0)
    top, top_conf = medium["classifier_top_label"], float(medium["classifier_top_confidence"] or 0)
    if conf > 0.35:  # classifier-led: never overruled
        return True
    if top not in NOT_OTHER and top_conf > other_needed:
        return False
    fusion = conf > 0.2
    band = rules["snore_level"].lower() in ec.SNORING_LEVELS
    return fusion or (band and conf > floor)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("data", nargs="?", default=os.path.join(tc.REPO, "..", "shared", "data"))
    ap.add_argument("--cli", required=True)
    ap.add_argument("--rate", type=int, default=48000)
    args = ap.parse_args()
    streams = [s for s in list(tc.kaggle_streams(args.data)) + list(tc.audioset_streams(args.data))
               if s[2] == tc.CALIBRATION]
    streams += list(tc.real_streams(args.data, (tc.CALIBRATION,)))
    with tempfile.TemporaryDirectory() as d:
        files, snoring = [], {}
        for i, (name, cls, _, r, x, _) in enumerate(streams):
            path = os.path.join(d, "%04d.wav" % i)
            ec.write_wav(path, args.rate, resample_poly(x, args.rate, r))
            files.append(path)
            snoring[path] = cls == "snoring"
        medium, rules = rows(args.cli, files, ["--sensitivity", "3"]), rows(args.cli, files, ["--no-classifier"])
    pairs = [(snoring[m["file"]], m, r) for m, r in zip(medium, rules)]
    pos = [p for p in pairs if p[0]]
    neg = [p for p in pairs if not p[0]]
    base_pos = np.mean([verdict(m, r, 2.0, -1.0) for _, m, r in pos])
    print("medium: snoring %.3f of %d, other sounds %.3f of %d" % (
        base_pos, len(pos), np.mean([verdict(m, r, 2.0, -1.0) for _, m, r in neg]), len(neg)))
    for other_needed in (0.9, 0.8, 0.7, 0.6, 0.5, 0.4):
        for floor in (-1.0, 0.02, 0.05, 0.1, 0.19):
            kept = np.mean([verdict(m, r, other_needed, floor) for _, m, r in pos])
            false = np.mean([verdict(m, r, other_needed, floor) for _, m, r in neg])
            print("other above %.2f, band floor %5.2f: snoring %.3f (%+.3f), other sounds %.3f"
                  % (other_needed, floor, kept, kept - base_pos, false))


if __name__ == "__main__":
    main()
