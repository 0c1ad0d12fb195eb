#!/usr/bin/env python3
"""Held-out figures of the snoring classifier as the app decides them: the real segment engine.

Usage: tools/evaluate_classifier.py --cli BUILD/src/cli/dormivox-cli [DATA_DIR]

Writes the held-out recordings (the same split as train_classifier.py) and generated other sounds in
voices and seeds the training never used to a temporary folder, runs `dormivox-cli classify` over
them with the classifier and with --no-classifier, and prints for each source the share of 5-s
segments that end as a snoring level, and where the remaining errors come from: a false snoring
segment is the fixed rules' when the rules alone also call it snoring, else the classifier reading's;
a missed snoring segment is one the rules alone miss too and the reading did not lift ("both"), or
one the rules alone find and the run with the classifier loses ("reading").
The held-out kaggle snoring recordings are also joined from each later clip ("shifted joins"), which
gives more, overlapping segments of the same recordings; they are printed apart from the totals.
"""
import argparse
import csv
import io
import os
import subprocess
import sys
import tempfile

import numpy as np
import scipy.io.wavfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import classifier_data as cd  # noqa: E402
import train_classifier as tc  # noqa: E402

SNORING_LEVELS = {"quiet", "light", "loud", "epic"}
GENERATED_SEED = tc.SEED + 2000  # draws no earlier evaluation has seen


def write_wav(path, rate, x):
    scipy.io.wavfile.write(path, int(rate), (np.clip(x, -1, 1 - 1 / 32768) * 32768).astype(np.int16))


def classify(cli, files, with_classifier):
    cmd = [cli, "classify"] + files + ([] if with_classifier else ["--no-classifier"])
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    verdicts = {}
    for row in csv.DictReader(io.StringIO(out)):
        verdicts.setdefault(row["file"], []).append(row["snore_level"].lower() in SNORING_LEVELS)
    return verdicts


def group_of(name):
    if name.startswith("1_"):
        return "kaggle snoring (5-s joins)" + (", shifted" if ">" in name else "")
    if name.startswith("clean/"):
        return "audioset clean (10-s clips)"
    if name.startswith("with-other-sounds/"):
        return "audioset with other sounds (10-s clips)"
    if name.startswith("0_"):
        return "kaggle other sounds, block " + name.split("+")[0]
    return "generated " + name.split("_")[1]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("data", nargs="?", default=os.path.join(tc.REPO, "..", "shared", "data"))
    ap.add_argument("--cli", required=True, help="the dormivox-cli executable to run")
    ap.add_argument("--per-kind", type=int, default=6, help="generated clips of each other sound")
    args = ap.parse_args()

    streams = [s for s in list(tc.kaggle_streams(args.data)) + list(tc.audioset_streams(args.data))
               if s[2] == tc.HELD_OUT]
    streams += [("%s>%d" % (name, k), label, part, rate, x[int(k * rate):])
                for name, label, part, rate, x in streams if name.startswith("1_") for k in range(1, 5)]
    streams += list(tc.generated_streams(GENERATED_SEED, args.per_kind, cd.TEST_VOICES))
    with tempfile.TemporaryDirectory() as d:
        files, meta = [], {}
        for i, (name, label, _, rate, x) in enumerate(streams):
            path = os.path.join(d, "%03d.wav" % i)
            write_wav(path, rate, x)
            files.append(path)
            meta[path] = (name, label == tc.SNORING)
        on = classify(args.cli, files, True)
        off = classify(args.cli, files, False)

    groups = {}
    for path, (name, snoring) in meta.items():
        a, b = on.get(path, []), off.get(path, [])
        g = groups.setdefault(group_of(name), {"snoring": snoring, "n": 0, "on": 0, "off": 0, "rules": 0,
                                               "reading": 0, "both": 0})
        if snoring and name.startswith(("clean/", "with-other-sounds/")):
            a, b = [any(a)], [any(b)]  # weak labels: found when either segment is
        for x_on, x_off in zip(a, b):
            g["n"] += 1
            g["on"] += x_on
            g["off"] += x_off
            if snoring and not x_on:
                g["reading" if x_off else "both"] += 1
            elif not snoring and x_on:
                g["rules" if x_off else "reading"] += 1

    print("%-42s %5s %10s %10s  %s" % ("source", "n", "classifier", "rules only", "errors with classifier"))
    totals = {}
    for name in sorted(groups, key=lambda k: (not groups[k]["snoring"], k)):
        print_row(name, groups[name])
        if "shifted" not in name:
            for total in total_names(name, groups[name]["snoring"]):
                t = totals.setdefault(total, dict(dict.fromkeys(groups[name], 0), snoring=groups[name]["snoring"]))
                for key, value in groups[name].items():
                    if key != "snoring":
                        t[key] += value
    for name, t in totals.items():
        print_row(name, t)


def total_names(group, snoring):
    if snoring:
        return ["all snoring"]
    return ["all other sounds", "generated other sounds" if group.startswith("generated") else "recorded other sounds"]


def print_row(name, g):
    if g["snoring"]:
        errors = "missed by rules and reading %d, lost by reading %d" % (g["both"], g["reading"])
    else:
        errors = "fixed rules %d, classifier reading %d" % (g["rules"], g["reading"])
    print("%-42s %5d %9.1f%% %9.1f%%  %s" % (name, g["n"], 100.0 * g["on"] / g["n"], 100.0 * g["off"] / g["n"], errors))

if __name__ == "__main__":
    main()
