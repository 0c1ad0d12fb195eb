#!/usr/bin/env python3
"""Trains the on-device snoring classifier and writes its weights as a C++ header.

Usage: tools/train_classifier.py [DATA_DIR] [--out src/services/SnoringClassifierWeights.h]
DATA_DIR defaults to ../shared/data relative to the repository. It reads kaggle-snoring/ and
audioset-snoring/ (see the README's "Classifier training data"), sets aside the held-out recording
sources below, fits on the rest except a calibration part carved from it by source, calibrates the
snoring bias on that part and prints the calibration part's figures. Nothing it fits, calibrates or
prints comes from the held-out part: tools/evaluate_classifier.py measures that, through the real
segment engine.

Held out (fixed, so every run holds out the same recordings):
- kaggle snoring: the recordings 1_0-1_17 (the only mono one) and 1_112-1_139;
- kaggle other sounds: the first ten numbers of each category (0_0-0_9, 0_50-0_59, ... 0_450-0_459);
- AudioSet: the clips whose file name's SHA-1 is 3 or 4 modulo 5 (81 of 196).
"""
import argparse
import hashlib
import os
import sys

import numpy as np
import scipy.io.wavfile
from scipy.signal import resample_poly
from sklearn.neural_network import MLPClassifier
from sklearn.preprocessing import StandardScaler

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import classifier_features as cf  # noqa: E402
import classifier_data as cd  # noqa: E402
import classifier_eval as ev  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEED = 7
SNORING, NOISE = cf.CLASSES.index("snoring"), cf.CLASSES.index("noise")
ALPHA = 1.0
RECORDED_WEIGHT = 1.0  # weight of a recorded other sound against a generated one
READING_RECALL = 0.9  # share of calibration snoring segments the reading alone must still find
# Share of calibration other-sound segments whose reading may reach the fusion rule; chosen with the
# reading rule by cross-validation by source inside the training part.
OTHER_ABOVE_FUSION = 0.02
GENERATED_PER_KIND = 24


def load_wav(path):
    rate, data = scipy.io.wavfile.read(path)
    x = data.astype(np.float64)
    if data.dtype == np.int16:
        x /= 32768.0
    if x.ndim > 1:
        x = x.mean(axis=1)
    return rate, x


# Which part a recording source belongs to. Calibration sources are kept out of the fit and set the
# snoring bias; held-out sources are for the evaluation alone.
FIT, CALIBRATION, HELD_OUT = "fit", "calibration", "held out"
# The snoring clips are pieces of a few longer recordings, told apart by channel layout (mono, true
# stereo, correlated stereo, the same signal twice) and level: 1_0-1_17, 1_18-1_111, 1_112-1_139,
# 1_140-1_219 and 1_220-1_249. Whole recordings are held out; the others are cut into streams of
# neighbours, one in four or five of which calibrates. (first, end, part)
SNORING_STREAMS = ((0, 18, HELD_OUT), (18, 42, FIT), (42, 66, FIT), (66, 89, FIT), (89, 112, CALIBRATION),
                   (112, 140, HELD_OUT), (140, 160, FIT), (160, 180, FIT), (180, 200, FIT),
                   (200, 220, CALIBRATION), (220, 235, FIT), (235, 250, FIT))
# The other sounds are ten categories of 25 numbers; each category is split the same way, so that
# every part hears every category. (first, end, part) relative to the category's first number.
OTHER_STREAMS = ((0, 10, HELD_OUT), (10, 20, FIT), (20, 25, CALIBRATION))


def kaggle_streams(root):
    """Kaggle clips joined into streams of neighbours: (name, label, part, rate, samples)."""
    base = os.path.join(root, "kaggle-snoring")
    for first, end, part in SNORING_STREAMS:
        yield ("1_%d" % first, SNORING, part, *join(base, "snoring", "1", range(first, end)))
    for start in range(0, 500, 50):
        for first, end, part in OTHER_STREAMS:
            yield ("0_%d" % (start + first), NOISE, part,
                   *join(base, "non_snoring", "0", range(start + first, start + end)))


def join(base, folder, prefix, numbers):
    parts = [load_wav(os.path.join(base, folder, "%s_%d.wav" % (prefix, i))) for i in numbers]
    return parts[0][0], np.concatenate([p[1] for p in parts])


def audioset_streams(root):
    """AudioSet clips: those whose name's SHA-1 is 3 or 4 modulo 5 are held out, every fifth other
    one calibrates."""
    kept = 0
    for folder in ("clean", "with-other-sounds"):
        d = os.path.join(root, "audioset-snoring", folder)
        for name in sorted(os.listdir(d)):
            if not name.endswith(".wav"):
                continue
            if int(hashlib.sha1(name.encode()).hexdigest(), 16) % 5 >= 3:
                part = HELD_OUT
            else:
                part = CALIBRATION if kept % 5 == 2 else FIT
                kept += 1
            yield (folder + "/" + name, SNORING, part, *load_wav(os.path.join(d, name)))


def generated_streams(seed, per_kind, voices):
    """Generated other sounds (speech, television, music, fans, rain, traffic, household, quiet
    breathing): (name, class, part, rate, samples), every fifth calibrating. Deterministic for a seed."""
    rng = np.random.default_rng(seed)
    for i, (name, cls, x) in enumerate(cd.negatives(rng, per_kind, 12.0, voices)):
        yield ("gen_" + name, cls, CALIBRATION if i % 5 == 2 else FIT, cd.RATE, x)


def augmented(streams, rng):
    """More variety: recorded other sounds at other speeds, snoring under a fan or traffic. Each copy
    stays in its source's part."""
    for name, label, part, rate, x in streams:
        if name.startswith("gen_"):
            continue
        if label != SNORING:
            for up, down in ((4, 5), (5, 4), (3, 4), (4, 3)):
                yield (name + "@%d/%d" % (up, down), label, part, rate, resample_poly(x, up, down))
        elif rate == cd.RATE:
            yield (name + "+bed", label, part, rate, cd.noisy_snoring(rng, x))


def stream_windows(streams):
    """Feature vectors of every non-silent 3-s window of each stream, with the stream's index."""
    rows, labels, owner = [], [], []
    for idx, (_, label, _, rate, x) in enumerate(streams):
        for _, frames, g in cf.windows(x, rate):
            if len(frames) and cf.window_level(frames) > cf.SILENCE_LEVEL_DB:
                rows.append(cf.window_features(frames, rate, g.hop))
                labels.append(label)
                owner.append(idx)
    return np.array(rows), np.array(labels), np.array(owner)


def train(x, y, recorded):
    """Snoring against everything else, half the weight each; the other classes share their half."""
    scaler = StandardScaler().fit(x)
    counts = np.bincount(y, minlength=len(cf.CLASSES)).astype(float)
    others = counts[1:].sum()
    weight = np.where(y == SNORING, 0.5 / counts[SNORING], 0.5 / others) * np.where(recorded, RECORDED_WEIGHT, 1.0)
    # sklearn's MLP takes no sample weights: balance by repeating the rarer rows.
    reps = np.maximum(1, np.round(weight / weight.min())).astype(int)
    xs, ys = np.repeat(scaler.transform(x), reps, axis=0), np.repeat(y, reps)
    model = MLPClassifier(hidden_layer_sizes=(cf.HIDDEN,), alpha=ALPHA, max_iter=600,
                          early_stopping=False, random_state=SEED).fit(xs, ys)
    assert list(model.classes_) == list(range(len(cf.CLASSES)))
    return scaler, model


def calibrate(streams, model_fn):
    """The bias on the snoring logit that keeps other sounds' segment readings low.

    A segment sees the smoothed confidence of the latest window; the fusion rule listens from 0.2.
    At most OTHER_ABOVE_FUSION of the calibration streams' other-sound segments (generated and
    recorded, each) may read above 0.2; the result also tells how much snoring still reaches the
    classifier-led rule (0.35)."""
    # Window features once per stream; a silent window reads 0 (the model is not asked).
    cached = []
    for name, label, _, rate, x in streams:
        rows = []
        for _, frames, g in cf.windows(x, rate):
            silent = len(frames) == 0 or cf.window_level(frames) <= cf.SILENCE_LEVEL_DB
            rows.append(None if silent else cf.window_features(frames, rate, g.hop))
        cached.append((label, not name.startswith("gen_"), rows))
    table = []
    for bias in np.arange(-4.0, 2.01, 0.25):
        neg, pos, rec = [], [], []
        for label, recorded, rows in cached:
            conf, recent = [], []
            for v in rows:
                recent.append(0.0 if v is None else float(model_fn(v, bias)[0]))
                conf.append(0.0 if v is None else cf.smoothed_confidence(recent))
            seg = conf[2::3] or conf[-1:]  # about one reading per 5-s segment
            (pos if label == SNORING else rec if recorded else neg).extend(seg)
        neg, pos, rec = np.array(neg), np.array(pos), np.array(rec)
        table.append((bias, max((neg > 0.2).mean(), (rec > 0.2).mean()), (pos > 0.35).mean()))
    # Within the false-alarm bound, the lowest bias whose readings still find READING_RECALL of the
    # snoring: sounds never heard in training are more likely below 0.2 the lower the bias.
    allowed = [t for t in table if t[1] <= OTHER_ABOVE_FUSION] or table[:1]
    enough = [t for t in allowed if t[2] >= READING_RECALL]
    return enough[0] if enough else allowed[-1]


def write_header(path, scaler, model, bias, info):
    w1, w2 = model.coefs_
    b1, b2 = model.intercepts_

    def lit(v):
        text = "%.9g" % v
        return text + ("f" if any(c in text for c in ".en") else ".0f")

    def arr(name, values):
        body = ", ".join(lit(v) for v in np.asarray(values).ravel())
        return "inline constexpr float %s[] = {%s};\n" % (name, body)

    with open(path, "w") as f:
        f.write("#pragma once\n// Generated by tools/train_classifier.py; do not edit by hand.\n")
        f.write("// %s\n" % info)
        f.write("namespace snoring_weights {\n")
        f.write("inline constexpr int kInputs = %d;\ninline constexpr int kHidden = %d;\n" % w1.shape)
        f.write("inline constexpr int kOutputs = %d; // %s\n" % (w2.shape[1], ", ".join(cf.CLASSES)))
        f.write("inline constexpr float kSnoringBias = %s; // added to the snoring logit\n" % lit(bias))
        f.write(arr("kMean", scaler.mean_) + arr("kScale", scaler.scale_))
        f.write(arr("kW1", w1.T) + arr("kB1", b1) + arr("kW2", w2.T) + arr("kB2", b2))
        f.write("} // namespace snoring_weights\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("data", nargs="?", default=os.path.join(REPO, "..", "shared", "data"))
    ap.add_argument("--out", default=os.path.join(REPO, "src", "services", "SnoringClassifierWeights.h"))
    ap.add_argument("--fixture", default=os.path.join(REPO, "tests", "data", "audio_features_fixture.txt"))
    args = ap.parse_args()

    rng = np.random.default_rng(SEED)
    sources = list(kaggle_streams(args.data)) + list(audioset_streams(args.data))
    sources += list(generated_streams(SEED, GENERATED_PER_KIND, cd.TRAIN_VOICES))
    fit = [s for s in sources if s[2] == FIT]
    cal = [s for s in sources if s[2] == CALIBRATION]
    fit += list(augmented(fit, rng))
    cal += list(augmented(cal, rng))
    print("streams: %d fitted, %d calibration" % (len(fit), len(cal)))

    x, y, owner = stream_windows(fit)
    print("training windows:", ", ".join("%s %d" % (c, (y == i).sum()) for i, c in enumerate(cf.CLASSES)))
    recorded = np.array([not fit[i][0].startswith("gen_") and fit[i][1] != SNORING for i in owner])
    scaler, model = train(x, y, recorded)

    def model_fn(v, bias=0.0):
        return ev.mlp_snoring(v, scaler.mean_, scaler.scale_, model.coefs_, model.intercepts_, bias)

    bias, false_share, led = calibrate(cal, model_fn)
    print("calibration: snoring bias %.2f, other segments above 0.2: %.3f, snoring above 0.35: %.3f"
          % (bias, false_share, led))
    fn = lambda v: model_fn(v, bias)  # noqa: E731

    xc, yc, _ = stream_windows(cal)
    pc = fn(xc)
    print("calibration windows: snoring above 0.35 %.3f, other above 0.2 %.3f"
          % ((pc[yc == SNORING] > 0.35).mean(), (pc[yc != SNORING] > 0.2).mean()))
    ev.report_segments(cal, fn)

    write_header(args.out, scaler, model, bias, "inputs %d, hidden %d, outputs %d; fitted on %d windows"
                 % (x.shape[1], cf.HIDDEN, len(cf.CLASSES), len(y)))
    cf.write_fixture(args.fixture)
    print("wrote", args.out, "and", args.fixture)


if __name__ == "__main__":
    main()
