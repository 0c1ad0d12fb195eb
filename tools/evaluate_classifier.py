#!/usr/bin/env python3
"""Held-out figures of the sound classifier as the app decides them: the real segment engine.

Usage: tools/evaluate_classifier.py --cli BUILD/src/cli/dormivox-cli [DATA_DIR] [--rate 48000]

Writes the held-out recordings (the split of train_classifier.py: kaggle and AudioSet sources, and
per label the held-out groups of real-sounds/), generated other sounds in voices and seeds the
training never used and the app's sleep sounds from unused seeds to a temporary folder at the
capture rate, runs `dormivox-cli classify` over them with the classifier at sensitivities 3, 2 and
1 and with --no-classifier, and prints per category the share of 5-s segments that end as a
snoring level. AudioSet clips carry weak labels: a clip counts as found when either of its segments
is. The held-out kaggle snoring recordings are also joined from each later clip ("shifted"), which
gives more, overlapping segments of the same recordings.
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
from scipy.signal import resample_poly

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import classifier_data as cd  # noqa: E402
import classifier_eval as ev  # noqa: E402
import train_classifier as tc  # noqa: E402
GENERATED_SEED = tc.SEED + 2000  # draws no earlier evaluation has seen
RUNS = (("3", ["--sensitivity", "3"]), ("rules", ["--no-classifier"]), ("2", ["--sensitivity", "2"]),
        ("1", ["--sensitivity", "1"]))


def write_wav(path, rate, x):
    scipy.io.wavfile.write(path, int(rate), (np.clip(x, -1, 1 - 1 / 32768) * 32768).astype(np.int16))


def classify(cli, files, options):
    """{file: [(is snoring, top label), ...]} per 5-s segment."""
    out = subprocess.run([cli, "classify"] + files + options, check=True, capture_output=True, text=True).stdout
    verdicts = {}
    for row in csv.DictReader(io.StringIO(out)):
        verdicts.setdefault(row["file"], []).append(
            (row["snore_level"].lower() in ev.SNORING_LEVELS, row["classifier_top_label"] or "(none)"))
    return verdicts


def categories(name, cat):
    """The table's rows a recording counts in: its category's, then any part of it shown apart."""
    if name.startswith("1_"):
        return ["kaggle snoring (5-s joins)" + (", shifted" if ">" in name else "")]
    if cat == "audioset":
        # The clips with other sounds over the snoring (speech, television, music) are shown apart
        # as well: they are the harder half.
        whole = "audioset snoring (10-s clips)"
        return [whole, whole + (", clean" if name.startswith("clean/") else ", with other sounds")]
    if cat == "kaggle other":
        return ["kaggle other sounds"]
    return [cat if cat.startswith("generated") else "real " + cat]


def sleep_sound_streams(cli, seed, per_sound):
    """The app's own sleep sounds, which the microphone hears when one plays. Deterministic for a seed."""
    rng = np.random.default_rng(seed)
    for name, cls, x in cd.sleep_sounds(cli, rng, per_sound, 12.0):
        yield ("gen_" + name, cls, tc.HELD_OUT, cd.RATE, x, "generated sleep sound")


def held_out_streams(data, per_kind, cli):
    streams = [s for s in list(tc.kaggle_streams(data)) + list(tc.audioset_streams(data)) if s[2] == tc.HELD_OUT]
    streams += [("%s>%d" % (name, k), cls, part, rate, x[int(k * rate):], cat)
                for name, cls, part, rate, x, cat in streams if name.startswith("1_") for k in range(1, 5)]
    streams += list(tc.real_streams(data, (tc.HELD_OUT,)))
    streams += list(tc.generated_streams(GENERATED_SEED, per_kind, cd.TEST_VOICES))
    streams += list(sleep_sound_streams(cli, GENERATED_SEED + 3000, 2))
    return streams


def new_row(snoring, part=False):
    """A table row: segments, snoring segments per run and top labels; part when it repeats part of
    another row's recordings."""
    return {"snoring": snoring, "n": 0, "top": {}, "part": part, **{k: 0 for k, _ in RUNS}}


def evaluate(cli, streams, rate):
    """{category: {"snoring": bool, "n": segments, run: snoring segments, "top": {label: count}}}."""
    with tempfile.TemporaryDirectory() as d:
        files, meta = [], {}
        for i, (name, cls, _, r, x, cat) in enumerate(streams):
            path = os.path.join(d, "%04d.wav" % i)
            write_wav(path, rate, resample_poly(x, rate, r) if r != rate else x)
            files.append(path)
            meta[path] = (name, cls == "snoring", categories(name, cat))
        results = {key: classify(cli, files, options) for key, options in RUNS}
    table = {}
    for path, (name, snoring, cats) in meta.items():
        runs = {k: results[k].get(path, []) for k, _ in RUNS}
        if cats[0].startswith("audioset"):  # weak labels: found when either segment is
            runs = {k: [(any(s for s, _ in v), v[0][1] if v else "")] for k, v in runs.items()}
        for cat in cats:
            row = table.setdefault(cat, new_row(snoring, cat != cats[0]))
            row["n"] += len(runs["3"])
            for k, _ in RUNS:
                row[k] += sum(s for s, _ in runs[k])
            for _, top in runs["3"]:
                row["top"][top] = row["top"].get(top, 0) + 1
    return table


def print_table(table):
    print("| category | segments | with classifier | rules alone | added | sensitivity 2 | sensitivity 1 | top labels |")
    print("|---|---:|---:|---:|---:|---:|---:|---|")
    order = sorted(table, key=lambda k: (not table[k]["snoring"], k))
    totals = {}
    for cat in order:
        print_row(cat, table[cat])
        if "shifted" in cat or table[cat]["snoring"] or table[cat]["part"]:
            continue
        total = "all generated other sounds" if cat.startswith("generated") else "all real other sounds"
        t = totals.setdefault(total, new_row(False))
        for k in ["n"] + [k for k, _ in RUNS]:
            t[k] += table[cat][k]
    for cat, t in totals.items():
        print_row(cat, t)


def print_row(cat, r):
    n = max(1, r["n"])
    pct = {k: 100.0 * r[k] / n for k, _ in RUNS}
    top = ", ".join("%s %d" % kv for kv in sorted(r["top"].items(), key=lambda kv: -kv[1])[:3])
    print("| %s | %d | %.1f %% | %.1f %% | %+.1f | %.1f %% | %.1f %% | %s |"
          % (cat, r["n"], pct["3"], pct["rules"], pct["3"] - pct["rules"], pct["2"], pct["1"], top))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("data", nargs="?", default=os.path.join(tc.REPO, "..", "shared", "data"))
    ap.add_argument("--cli", required=True, help="the dormivox-cli executable to run")
    ap.add_argument("--per-kind", type=int, default=6, help="generated clips of each other sound")
    ap.add_argument("--rate", type=int, default=48000, help="capture rate the recordings are played at")
    args = ap.parse_args()
    print_table(evaluate(args.cli, held_out_streams(args.data, args.per_kind, args.cli), args.rate))


if __name__ == "__main__":
    main()
