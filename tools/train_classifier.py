#!/usr/bin/env python3
"""Trains the on-device sound classifier and writes its weights as a C++ header.

Usage: tools/train_classifier.py [DATA_DIR] [--out src/services/SnoringClassifierWeights.h]
       [--cache DIR]
DATA_DIR defaults to ../shared/data relative to the repository. It reads kaggle-snoring/,
audioset-snoring/ and real-sounds/ (see the README's "Classifier training data"), sets aside the
held-out recording sources below, fits on the rest except a calibration part carved from it by
source, calibrates the snoring bias on that part and prints the calibration part's figures. Nothing
it fits, calibrates or prints comes from the held-out part: tools/evaluate_classifier.py measures
that, through the real segment engine. Window features are cached under --cache (default
~/.cache/dormivox-classifier), keyed by the samples themselves.

Held out (fixed, so every run holds out the same recordings):
- kaggle snoring: the recordings 1_0-1_17 (the only mono one) and 1_112-1_139;
- kaggle other sounds: the first ten numbers of each category (0_0-0_9, 0_50-0_59, ... 0_450-0_459);
- AudioSet: the clips whose file name's SHA-1 is 3 or 4 modulo 5 (81 of 196);
- real-sounds: per label, 30 % of its groups (`fold_or_group`), chosen by SHA-1 (classifier_real.py).
"""
import argparse
import hashlib
import os
import pickle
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
import classifier_real as cr  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEED = 7
SNORING = cf.CLASSES.index("snoring")
ALPHA = 1e-3
SNORING_SHARE = 0.35  # of the training weight; the other classes share the rest equally…
# …except these, drawn more often: music and laughter are the sounds the network most often took
# for snoring in the calibration part.
CLASS_BOOST = {"music": 3.0, "laughter": 2.0}
FIT_ROWS = 120000     # weighted draw of training windows (sklearn's MLP takes no sample weights)
# Share of calibration other-sound segments, in each category, the classifier may add to the rules'.
OTHER_ADDED = 0.01
MIN_CATEGORY_SEGMENTS = 20  # smaller calibration categories only count in the total
GENERATED_PER_KIND = 16
CACHE = os.path.join(os.path.expanduser("~"), ".cache", "dormivox-classifier")


def load_wav(path):
    rate, data = scipy.io.wavfile.read(path)
    x = data.astype(np.float64)
    if data.dtype == np.int16:
        x /= 32768.0
    if x.ndim > 1:
        x = x.mean(axis=1)
    return rate, x


# A source: (name, class, part, rate, samples, category). Calibration sources are kept out of the
# fit and set the snoring bias; held-out sources are for the evaluation alone.
FIT, CALIBRATION, HELD_OUT = cr.FIT, cr.CALIBRATION, cr.HELD_OUT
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
    """Kaggle clips joined into streams of neighbours."""
    base = os.path.join(root, "kaggle-snoring")
    for first, end, part in SNORING_STREAMS:
        yield ("1_%d" % first, "snoring", part, *join(base, "snoring", "1", range(first, end)), "kaggle snoring")
    for start in range(0, 500, 50):
        for first, end, part in OTHER_STREAMS:
            yield ("0_%d" % (start + first), "noise", part,
                   *join(base, "non_snoring", "0", range(start + first, start + end)), "kaggle other")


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
            yield (folder + "/" + name, "snoring", part, *load_wav(os.path.join(d, name)), "audioset")


def real_streams(root, parts=(FIT, CALIBRATION, HELD_OUT)):
    for name, label, cls, part, rate, x in cr.streams(root, parts):
        yield name, cls, part, rate, x, label


def generated_streams(seed, per_kind, voices):
    """Generated other sounds (speech, television, music, fans, rain, traffic, household, quiet
    breathing), every fifth calibrating. Deterministic for a seed."""
    rng = np.random.default_rng(seed)
    for i, (name, cls, x) in enumerate(cd.negatives(rng, per_kind, 12.0, voices)):
        yield ("gen_" + name, cls, CALIBRATION if i % 5 == 2 else FIT, cd.RATE, x, "generated " + name.split("_")[0])


def augmented(streams, rng):
    """More variety, each copy in its source's part: recorded other sounds at another speed and
    over a room's noise; snoring under a fan or traffic, and quietly in a quiet room."""
    for name, cls, part, rate, x, cat in streams:
        if name.startswith("gen_") or rate != cd.RATE:
            continue
        if cls != "snoring":
            up, down = ((4, 5), (5, 4))[int(rng.integers(2))]
            yield (name + "@%d/%d" % (up, down), cls, part, rate, resample_poly(x, up, down), cat)
            yield (name + "+room", cls, part, rate, cd.in_room(rng, x, 10, 35), cat)
        else:
            yield (name + "+bed", cls, part, rate, cd.noisy_snoring(rng, x), cat)
            yield (name + "+room", cls, part, rate, cd.in_room(rng, x, 15, 40), cat)


class FeatureCache:
    """Per stream, the window features of every 3-s window (None when the window is silent)."""

    def __init__(self, directory):
        self.dir = directory
        os.makedirs(directory, exist_ok=True)

    def windows(self, rate, x):
        key = hashlib.sha1(np.float64(rate).tobytes() + np.ascontiguousarray(x, dtype=np.float64).tobytes()).hexdigest()
        path = os.path.join(self.dir, key + ".npz")
        if os.path.exists(path):
            z = np.load(path)
            rows, silent = z["rows"], z["silent"]
        else:
            feats, silent = [], []
            for _, frames, g in cf.windows(x, rate):
                quiet = len(frames) == 0 or cf.window_level(frames) <= cf.SILENCE_LEVEL_DB
                silent.append(quiet)
                feats.append(np.zeros(cf.WINDOW_FEATURES) if quiet else cf.window_features(frames, rate, g.hop))
            rows = np.array(feats).reshape(len(feats), cf.WINDOW_FEATURES)
            silent = np.array(silent, dtype=bool)
            np.savez(path + ".tmp.npz", rows=rows, silent=silent)
            os.replace(path + ".tmp.npz", path)
        return [None if s else r for r, s in zip(rows, silent)]


def stream_windows(streams, cache):
    """Feature rows of every non-silent window, their class index and their stream's index."""
    rows, labels, owner = [], [], []
    for idx, (_, cls, _, rate, x, _) in enumerate(streams):
        for v in cache.windows(rate, x):
            if v is not None:
                rows.append(v)
                labels.append(cf.CLASSES.index(cls))
                owner.append(idx)
    return np.array(rows), np.array(labels), np.array(owner)


def train(x, y, rng):
    """Snoring SNORING_SHARE of the weight, the other classes an equal share each of the rest, times
    their CLASS_BOOST."""
    scaler = StandardScaler().fit(x)
    counts = np.bincount(y, minlength=len(cf.CLASSES)).astype(float)
    share = np.where(np.arange(len(cf.CLASSES)) == SNORING, SNORING_SHARE,
                     (1 - SNORING_SHARE) / (np.count_nonzero(counts) - 1))
    for name, boost in CLASS_BOOST.items():
        share[cf.CLASSES.index(name)] *= boost
    weight = share[y] / counts[y]
    pick = rng.choice(len(y), size=FIT_ROWS, p=weight / weight.sum())
    model = MLPClassifier(hidden_layer_sizes=(cf.HIDDEN,), alpha=ALPHA, max_iter=300,
                          early_stopping=False, random_state=SEED).fit(scaler.transform(x[pick]), y[pick])
    assert list(model.classes_) == list(range(len(cf.CLASSES)))
    return scaler, model


class CalibrationStream:
    """One calibration stream as the engine sees it: its windows' features (None when silent) and,
    per 5-s segment, the level, primary ratio and form factor of the fixed rules."""

    def __init__(self, cls, cat, rate, x, cache):
        self.snoring, self.cat = cls == "snoring", cat
        self.rows = cache.windows(rate, x)
        seg = int(ev.SEGMENT_SECONDS * rate)
        self.segments = [ev.segment_features(x[i * seg:(i + 1) * seg], rate) for i in range(len(x) // seg)]
        self.rules = [ev.decide(*f, 0.0, False)[0] for f in self.segments]

    def decisions(self, probabilities):
        """Per segment (snoring with the classifier, by the rules alone), from the windows' snoring
        probabilities (silent windows included, ignored)."""
        readings, recent = [], []
        for v, p in zip(self.rows, probabilities):
            recent.append(0.0 if v is None else float(p))
            readings.append(0.0 if v is None else cf.smoothed_confidence(recent))
        out = []
        for i, f in enumerate(self.segments):
            t = (i + 1) * ev.SEGMENT_SECONDS
            seen = [k for k in range(len(readings)) if cf.WINDOW_SECONDS + k * cf.HOP_SECONDS <= t + 1e-9]
            conf = readings[seen[-1]] if seen else 0.0
            fresh = bool(seen) and t - (cf.WINDOW_SECONDS + seen[-1] * cf.HOP_SECONDS) < ev.FRESH_SECONDS
            out.append((ev.decide(*f, conf, fresh)[0], self.rules[i]))
        return out


def calibrate(streams, cache, outputs_fn):
    """The bias on the snoring logit: the most snoring found while the classifier adds at most
    OTHER_ADDED to the share of other sounds' segments called snoring over the rules alone, in every
    calibration category with MIN_CATEGORY_SEGMENTS segments or more and in all together. Segments
    are decided by the mirror of the engine's rules (classifier_eval.decide)."""
    cal = [CalibrationStream(cls, cat, rate, x, cache) for _, cls, _, rate, x, cat in streams]
    table = []
    for bias in np.arange(-4.0, 3.01, 0.25):
        found, added = [], {}
        for c in cal:
            rows = [v if v is not None else np.zeros(cf.WINDOW_FEATURES) for v in c.rows]
            probs = outputs_fn(np.array(rows), bias)[:, SNORING] if rows else []
            for on, off in c.decisions(probs):
                if c.snoring:
                    found.append(on)
                else:
                    added.setdefault(c.cat, []).append(on and not off)
        shares = {k: np.mean(v) for k, v in added.items() if len(v) >= MIN_CATEGORY_SEGMENTS}
        overall = np.mean(np.concatenate([np.array(v, dtype=float) for v in added.values()]))
        table.append((bias, max(max(shares.values()), overall), np.mean(found), shares))
    for bias, worst, recall, _ in table:
        print("    bias %5.2f: other sounds added at most %.3f, snoring found %.3f" % (bias, worst, recall))
    allowed = [t for t in table if t[1] <= OTHER_ADDED]
    if not allowed:
        # Say so: the weights are still written, but their bias does not keep the promise above.
        print("    no bias keeps other sounds within %.3f; the lowest one is used" % OTHER_ADDED)
        allowed = table[:1]
    return allowed[-1]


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


def training_sources(data, rng):
    """(fit, calibration) sources with their augmented copies; nothing held out is loaded."""
    sources = [s for s in list(kaggle_streams(data)) + list(audioset_streams(data)) if s[2] != HELD_OUT]
    sources += list(real_streams(data, (FIT, CALIBRATION)))
    sources += list(generated_streams(SEED, GENERATED_PER_KIND, cd.TRAIN_VOICES))
    fit = [s for s in sources if s[2] == FIT]
    cal = [s for s in sources if s[2] == CALIBRATION]
    return fit + list(augmented(fit, rng)), cal + list(augmented(cal, rng))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("data", nargs="?", default=os.path.join(REPO, "..", "shared", "data"))
    ap.add_argument("--out", default=os.path.join(REPO, "src", "services", "SnoringClassifierWeights.h"))
    ap.add_argument("--fixture", default=os.path.join(REPO, "tests", "data", "audio_features_fixture.txt"))
    ap.add_argument("--cache", default=CACHE)
    ap.add_argument("--model", help="keep the fitted network in this file; reuse it when it exists")
    args = ap.parse_args()

    rng = np.random.default_rng(SEED)
    cache = FeatureCache(args.cache)
    fit, cal = training_sources(args.data, rng)
    print("streams: %d fitted, %d calibration" % (len(fit), len(cal)), flush=True)

    x, y, _ = stream_windows(fit, cache)
    print("training windows:", ", ".join("%s %d" % (c, (y == i).sum()) for i, c in enumerate(cf.CLASSES)), flush=True)
    if args.model and os.path.exists(args.model):
        with open(args.model, "rb") as f:
            scaler, model = pickle.load(f)
    else:
        scaler, model = train(x, y, rng)
        if args.model:
            with open(args.model, "wb") as f:
                pickle.dump((scaler, model), f)

    def outputs_fn(v, bias=0.0):
        return ev.mlp_outputs(v, scaler.mean_, scaler.scale_, model.coefs_, model.intercepts_, bias)

    bias, worst, found, shares = calibrate(cal, cache, outputs_fn)
    print("calibration: snoring bias %.2f, other sounds added at most %.3f, snoring found %.3f"
          % (bias, worst, found))
    for cat, share in sorted(shares.items()):
        print("    %-24s %.3f" % (cat, share))
    xc, yc, _ = stream_windows(cal, cache)
    top = outputs_fn(xc, bias).argmax(axis=1)
    print("calibration windows, top label right: " + ", ".join(
        "%s %.2f" % (c, (top[yc == i] == i).mean()) for i, c in enumerate(cf.CLASSES) if (yc == i).any()))

    write_header(args.out, scaler, model, bias, "inputs %d, hidden %d, outputs %d; fitted on %d windows"
                 % (x.shape[1], cf.HIDDEN, len(cf.CLASSES), len(y)))
    cf.write_fixture(args.fixture)
    print("wrote", args.out, "and", args.fixture)


if __name__ == "__main__":
    main()
