#!/usr/bin/env python3
"""Trains the on-device snoring classifier and writes its weights as a C++ header.

Usage: tools/train_classifier.py [DATA_DIR] [--out src/services/SnoringClassifierWeights.h]
DATA_DIR defaults to ../shared/data relative to the repository. It reads kaggle-snoring/ and
audioset-snoring/ (see the README's "Classifier training data"), holds out whole recording sources,
trains on the rest and prints the held-out figures: the classifier's window decisions and whole
5-second segments decided by the segment rules with the classifier on and off.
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
import classifier_eval as ev  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEED = 7


def load_wav(path):
    rate, data = scipy.io.wavfile.read(path)
    x = data.astype(np.float64)
    if data.dtype == np.int16:
        x /= 32768.0
    if x.ndim > 1:
        x = x.mean(axis=1)
    return rate, x


def kaggle_streams(root):
    """Kaggle clips joined into streams of neighbours: (name, label, is_test, rate, samples)."""
    base = os.path.join(root, "kaggle-snoring")
    # Snoring clips are pieces of longer recordings in number order: blocks of 25, the last two held out.
    for start in range(0, 250, 25):
        yield ("1_%d" % start, 1, start >= 200, *join(base, "snoring", "1", range(start, start + 25)))
    # Other sounds: ten categories of 25 numbers; each category's last ten are held out.
    for start in range(0, 500, 50):
        yield ("0_%d" % start, 0, False, *join(base, "non_snoring", "0", range(start, start + 15)))
        yield ("0_%d+15" % start, 0, True, *join(base, "non_snoring", "0", range(start + 15, start + 25)))


def join(base, folder, prefix, numbers):
    parts = [load_wav(os.path.join(base, folder, "%s_%d.wav" % (prefix, i))) for i in numbers]
    return parts[0][0], np.concatenate([p[1] for p in parts])


def audioset_held_out(name):
    return int(hashlib.sha1(name.encode()).hexdigest(), 16) % 5 < 2


def audioset_streams(root):
    for folder in ("clean", "with-other-sounds"):
        d = os.path.join(root, "audioset-snoring", folder)
        for name in sorted(os.listdir(d)):
            if name.endswith(".wav"):
                yield (folder + "/" + name, 1, audioset_held_out(name), *load_wav(os.path.join(d, name)))


def synthetic_streams(rng):
    """Steady coloured noise (fans, air conditioning, rain hiss) as extra negatives, training only."""
    rate = 16000
    for i, colour in enumerate(("white", "pink", "brown", "hum", "white", "pink", "brown", "band")):
        n = rate * 12
        white = rng.standard_normal(n)
        spec = np.fft.rfft(white)
        f = np.fft.rfftfreq(n, 1.0 / rate) + 1.0
        shape = {"white": 1, "pink": f ** -0.5, "brown": f ** -1.0,
                 "hum": f ** -0.5 + 30 * (np.abs(f - 120) < 3), "band": (f > 200) & (f < 2000)}[colour]
        x = np.fft.irfft(spec * shape, n)
        x *= 10 ** (rng.uniform(-50, -15) / 20) / (np.sqrt((x ** 2).mean()) + 1e-12)
        yield ("synthetic_%s_%d" % (colour, i), 0, False, rate, x)


def augmented_negatives(streams, rng):
    """More variety for the scarce other sounds: speed changes and pairwise mixes of training clips."""
    negatives = [s for s in streams if s[1] == 0 and not s[0].startswith("synthetic")]
    for name, _, _, rate, x in negatives:
        for up, down in ((4, 5), (9, 10), (10, 9), (5, 4), (3, 4), (4, 3)):
            yield (name + "@%d/%d" % (up, down), 0, False, rate, resample_poly(x, up, down))
    for i, a in enumerate(negatives):
        for b in negatives[i + 1:]:
            n = min(len(a[4]), len(b[4]))
            gain = 10 ** (rng.uniform(-10, 10) / 20) * np.sqrt(np.mean(a[4][:n] ** 2) / (np.mean(b[4][:n] ** 2) + 1e-12))
            yield (a[0] + "+" + b[0], 0, False, a[3], a[4][:n] + gain * b[4][:n])


def stream_windows(streams):
    """Feature vectors of every 3-s window of each stream, with the stream's index."""
    rows, labels, owner = [], [], []
    for idx, (_, label, _, rate, x) in enumerate(streams):
        for _, frames, g in cf.windows(x, rate):
            if len(frames) and cf.window_level(frames) > cf.SILENCE_LEVEL_DB:
                rows.append(cf.window_features(frames, rate, g.hop))
                labels.append(label)
                owner.append(idx)
    return np.array(rows), np.array(labels), np.array(owner)


def train(x, y):
    scaler = StandardScaler().fit(x)
    weights = np.where(y == 1, 0.5 / (y == 1).mean(), 0.5 / (y == 0).mean())
    # sklearn's MLP takes no sample weights: balance by repeating the rarer class.
    reps = np.maximum(1, np.round(weights / weights.min())).astype(int)
    xs, ys = np.repeat(scaler.transform(x), reps, axis=0), np.repeat(y, reps)
    model = MLPClassifier(hidden_layer_sizes=(cf.HIDDEN,), alpha=1.0, max_iter=2000,
                          random_state=SEED).fit(xs, ys)
    return scaler, model


def write_header(path, scaler, model, info):
    w1, w2 = model.coefs_
    b1, b2 = model.intercepts_

    def arr(name, values):
        body = ", ".join("%.9gf" % v for v in np.asarray(values).ravel())
        return "inline constexpr float %s[] = {%s};\n" % (name, body)

    with open(path, "w") as f:
        f.write("#pragma once\n// Generated by tools/train_classifier.py; do not edit by hand.\n")
        f.write("// %s\n" % info)
        f.write("namespace snoring_weights {\n")
        f.write("inline constexpr int kInputs = %d;\ninline constexpr int kHidden = %d;\n" % w1.shape)
        f.write(arr("kMean", scaler.mean_) + arr("kScale", scaler.scale_))
        f.write(arr("kW1", w1.T) + arr("kB1", b1) + arr("kW2", w2[:, 0]) + arr("kB2", b2))
        f.write("} // namespace snoring_weights\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("data", nargs="?", default=os.path.join(REPO, "..", "shared", "data"))
    ap.add_argument("--out", default=os.path.join(REPO, "src", "services", "SnoringClassifierWeights.h"))
    ap.add_argument("--fixture", default=os.path.join(REPO, "tests", "data", "audio_features_fixture.txt"))
    args = ap.parse_args()

    rng = np.random.default_rng(SEED)
    streams = list(kaggle_streams(args.data)) + list(audioset_streams(args.data))
    train_streams = [s for s in streams if not s[2]] + list(synthetic_streams(rng))
    train_streams += list(augmented_negatives(train_streams, rng))
    test_streams = [s for s in streams if s[2]]
    print("streams: %d train, %d held out" % (len(train_streams), len(test_streams)))

    x, y, _ = stream_windows(train_streams)
    print("training windows: %d snoring, %d other" % ((y == 1).sum(), (y == 0).sum()))
    scaler, model = train(x, y)
    model_fn = lambda v: ev.mlp_probability(v, scaler.mean_, scaler.scale_, model)  # noqa: E731

    xt, yt, _ = stream_windows(test_streams)
    pt = model_fn(xt)
    print("held-out windows: snoring recall %.3f, other false-positive share %.3f (at 0.35)"
          % ((pt[yt == 1] > 0.35).mean(), (pt[yt == 0] > 0.35).mean()))
    ev.report_segments(test_streams, model_fn)

    write_header(args.out, scaler, model, "inputs %d, hidden %d; trained on %d windows"
                 % (x.shape[1], cf.HIDDEN, len(y)))
    cf.write_fixture(args.fixture)
    print("wrote", args.out, "and", args.fixture)


if __name__ == "__main__":
    main()
