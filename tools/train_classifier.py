#!/usr/bin/env python3
"""Trains the on-device sound classifier and writes its weights as a C++ header.

Usage: tools/train_classifier.py --cli BUILD/src/cli/dormivox-cli [DATA_DIR]
       [--out src/services/SnoringClassifierWeights.h] [--cache DIR] [--models DIR] [--seeds N ...]
       [--recalibrate] [--nights DIR]
DATA_DIR defaults to ../shared/data relative to the repository. It reads kaggle-snoring/,
audioset-snoring/ and real-sounds/ (see the README's "Classifier training data"), takes water sounds
from Debian's game data packages (classifier_debian.py; fetched once, into --cache), generates other
sounds and the app's own sleep sounds (through the CLI), sets aside the held-out recording sources
below, fits the network's members (one per seed, PyTorch) on the rest except a calibration part
carved from it by source, calibrates the snoring bias on that part and prints the calibration
part's figures. Nothing
it fits, calibrates or prints comes from the held-out part: tools/evaluate_classifier.py measures
that, through the real segment engine. Window features are cached under --cache (default
~/.cache/dormivox-classifier), keyed by the samples themselves.

Held out (fixed, so every run holds out the same recordings):
- kaggle snoring: the recordings 1_0-1_17 (the only mono one) and 1_112-1_139;
- kaggle other sounds: the first ten numbers of each category (0_0-0_9, 0_50-0_59, ... 0_450-0_459);
- AudioSet: the clips whose file name's SHA-1 is 3 or 4 modulo 5 (81 of 196);
- real-sounds: per label, 30 % of its groups (`fold_or_group`), chosen by SHA-1 (classifier_real.py).

With --nights DIR the bias must also hold the calibration nights there (calibration-night-SEED.wav
and .csv of `tools/build_night.py --calibration`, built from the calibration part alone) within
NIGHT_OTHER_ADDED of the rules alone: clips are heard one at a time, a night hears sounds begin and
end in a room, and a bias the clips allow can still take many more of a night's other sounds for
snoring.
"""
import argparse
import collections
import concurrent.futures
import csv
import glob
import hashlib
import multiprocessing
import os
import pickle
import sys

import numpy as np
import scipy.io.wavfile
from scipy.signal import resample_poly

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import classifier_features as cf  # noqa: E402
import classifier_data as cd  # noqa: E402
import classifier_eval as ev  # noqa: E402
import classifier_real as cr  # noqa: E402
import classifier_debian as cdeb  # noqa: E402
import classifier_network as net  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEED = 7
MEMBER_SEEDS = (31, 37, 41, 43, 47)  # the averaged networks' seeds
SNORING = cf.CLASSES.index("snoring")
SNORING_SHARE = 0.35  # of the training weight; the other classes share the rest equally…
# …except these, drawn more often: music and laughter are the sounds the network most often took
# for snoring in the calibration part.
CLASS_BOOST = {"music": 3.0, "laughter": 2.0}
# Windows of these categories are drawn more often within their class: few recordings of sounds
# that the network took for snoring.
CATEGORY_BOOST = {"water": 3.0, "generated crying": 3.0}
# Share of calibration other-sound segments the classifier may add to the rules': of all of them
# together, and in any one category. The calibration categories hold 13 to 42 recordings, so one
# recording moves its category by 2 to 8 points, far more than the 1 point held-out figures aim at.
# The bounds are what the weights fitted without mixup added at their bias (3.0 % of all, 9.5 % of
# breathing, with the rules mirrored at CAPTURE_RATE; the latter rounded up), so a new fit may take
# no more other sounds for snoring than they did.
OTHER_ADDED_ALL = 0.03
OTHER_ADDED_CATEGORY = 0.10
MIN_CATEGORY_SEGMENTS = 20  # smaller calibration categories only count in the total
# Share of a calibration night's other-sound segments the classifier may add to the rules' (--nights).
NIGHT_OTHER_ADDED = 0.05
CAPTURE_RATE = 48000  # the rate the segment rules are mirrored at, as the app captures and the evaluation plays
CONVOLUTIONS = tuple(range(1, len(net.KERNELS) + 1))
BIASES = np.arange(-6.0, 3.01, 0.25)  # tried on the snoring logit, lowest first
GENERATED_PER_KIND = 16
SLEEP_SOUND_CLIPS = 8  # of each of the app's sleep sounds
CACHE = os.path.join(os.path.expanduser("~"), ".cache", "dormivox-classifier")


def to_float(data):
    """Samples of a WAV file's data (or a slice of it) as float64 mono."""
    x = data.astype(np.float64)
    if data.dtype == np.int16:
        x /= 32768.0
    if x.ndim > 1:
        x = x.mean(axis=1)
    return x


def load_wav(path):
    rate, data = scipy.io.wavfile.read(path)
    return rate, to_float(data)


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


def debian_streams(folder):
    """The recordings of Debian packages (classifier_debian.py), fetched once; none held out. Their
    calibration groups are only watched: the bounds below were set on the calibration part without
    them."""
    cdeb.fetch(folder)
    root, name = os.path.split(os.path.abspath(folder))
    for stream, label, cls, part, rate, x in cr.streams(root, (FIT, CALIBRATION), name, 0, "debian"):
        yield stream, cls, part, rate, x, label


def generated_streams(seed, per_kind, voices):
    """Generated other sounds (speech, television, music, fans, rain, traffic, household, quiet
    breathing, a crying baby), every fifth calibrating. Deterministic for a seed."""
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
    """Per stream, every 3-s window as the network reads it: (frame input, window features), or None
    when the window is silent."""

    def __init__(self, directory):
        self.dir = directory
        os.makedirs(directory, exist_ok=True)

    def windows(self, rate, x):
        h = hashlib.sha1(b"frames3-flutter-rate" + cf.recipe() + np.float64(rate).tobytes())
        h.update(memoryview(np.ascontiguousarray(x, dtype=np.float64)).cast("B"))  # no copy of a night's hour
        key = h.hexdigest()
        path = os.path.join(self.dir, key + ".npz")
        if os.path.exists(path):
            z = np.load(path)
            rows, silent, frames, counts = z["rows"], z["silent"], z["frames"], z["counts"]
        else:
            feats, silent, inputs = [], [], []
            for _, frames, g in cf.windows(x, rate):
                quiet = len(frames) == 0 or cf.window_level(frames) <= cf.SILENCE_LEVEL_DB
                silent.append(quiet)
                feats.append(np.zeros(cf.WINDOW_FEATURES) if quiet else cf.window_features(frames, rate, g.hop))
                inputs.append(np.zeros((cf.FRAME_FEATURES, 0)) if quiet else net.frame_input(frames))
            rows = np.array(feats).reshape(len(feats), cf.WINDOW_FEATURES)
            silent = np.array(silent, dtype=bool)
            counts = np.array([f.shape[1] for f in inputs], dtype=np.int64)
            frames = np.concatenate([np.zeros((cf.FRAME_FEATURES, 0))] + inputs, axis=1)
            cr.replace_with(path, lambda tmp: np.savez(tmp, rows=rows, silent=silent, frames=frames, counts=counts))
        ends = np.cumsum(counts)
        return [None if s else (frames[:, e - c:e], r) for r, s, c, e in zip(rows, silent, counts, ends)]


def stream_windows(streams, cache):
    """The (frame input, window features) of every non-silent window, their class index and their
    stream's index."""
    inputs, labels, owner = [], [], []
    for idx, (_, cls, _, rate, x, _) in enumerate(streams):
        for v in cache.windows(rate, x):
            if v is not None:
                inputs.append(v)
                labels.append(cf.CLASSES.index(cls))
                owner.append(idx)
    return inputs, np.array(labels), np.array(owner)


def class_weights(y, boost):
    """Each window's share of the fit: snoring SNORING_SHARE of the weight, the other classes an
    equal share each of the rest, times their CLASS_BOOST; within a class, each window in
    proportion to its boost (its category's CATEGORY_BOOST)."""
    counts = np.bincount(y, weights=boost, minlength=len(cf.CLASSES))
    share = np.where(np.arange(len(cf.CLASSES)) == SNORING, SNORING_SHARE,
                     (1 - SNORING_SHARE) / (np.count_nonzero(counts) - 1))
    for name, b in CLASS_BOOST.items():
        share[cf.CLASSES.index(name)] *= b
    return share[y] * boost / counts[y]


def train(inputs, y, boost, seed):
    """One member of the network, fitted from seed."""
    return net.fit([f for f, _ in inputs], np.array([v for _, v in inputs]), y, class_weights(y, boost), seed)


_FIT_DATA = None  # (inputs, labels, boosts) for the forked workers of fit_members


def _fit_one(seed):
    return train(*_FIT_DATA, seed)


def fit_members(inputs, y, boost, seeds, folder):
    """The members, one per seed, fitted side by side (each fit is single-threaded, so the same
    seed gives the same member). With a folder, each is kept there and reused by later runs."""
    global _FIT_DATA
    paths = {s: os.path.join(folder, "member-%d.pkl" % s) if folder else None for s in seeds}
    todo = [s for s in seeds if not (paths[s] and os.path.exists(paths[s]))]
    fitted = {}
    if todo:
        print("fitting the members of seeds %s" % ", ".join(map(str, todo)), flush=True)
        _FIT_DATA = (inputs, y, boost)
        # An executor rather than a pool: a worker the kernel kills for memory then fails the fit
        # (BrokenProcessPool) instead of leaving it waiting for that member forever.
        with concurrent.futures.ProcessPoolExecutor(min(len(todo), os.cpu_count() or 1),
                                                    mp_context=multiprocessing.get_context("fork")) as pool:
            fitted = dict(zip(todo, pool.map(_fit_one, todo)))
        for s in todo:
            if paths[s]:
                os.makedirs(folder, exist_ok=True)
                with open(paths[s], "wb") as f:
                    pickle.dump(fitted[s], f)
    members = []
    for s in seeds:
        if s not in fitted:
            with open(paths[s], "rb") as f:
                fitted[s] = pickle.load(f)
        members.append(fitted[s])
    return members


class CalibrationStream:
    """One calibration stream as the engine sees it: its windows' features (None when silent) and,
    per 5-s segment, the level, primary ratio and form factor of the fixed rules at the capture
    rate (the spectrum is a segment's first 2048 samples, so it depends on the rate).
    captured: (rate, samples) of the stream as it was recorded, when x is a copy at another rate;
    the rules hear it (or else x) resampled to CAPTURE_RATE. Captured samples already at that rate
    may be a WAV file's raw data (a night's hour is read one segment at a time, never whole)."""

    def __init__(self, cls, cat, rate, x, cache, captured=None):
        self.snoring, self.cat = cls == "snoring", cat
        self.rows = cache.windows(rate, x)
        captured_rate, captured = captured or (rate, x)
        if captured_rate != CAPTURE_RATE:
            captured = resample_poly(to_float(captured), CAPTURE_RATE, captured_rate)
        seg = int(ev.SEGMENT_SECONDS * CAPTURE_RATE)
        self.segments = [ev.segment_features(to_float(captured[i * seg:(i + 1) * seg]), CAPTURE_RATE)
                         for i in range(len(captured) // seg)]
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
            # The latest window that has ended by the segment's end.
            last = min(len(readings) - 1, int(np.floor((t + 1e-9 - cf.WINDOW_SECONDS) / cf.HOP_SECONDS)))
            conf = readings[last] if last >= 0 else 0.0
            fresh = last >= 0 and t - (cf.WINDOW_SECONDS + last * cf.HOP_SECONDS) < ev.FRESH_SECONDS
            out.append((ev.decide(*f, conf, fresh)[0], self.rules[i]))
        return out


class NightOutcome(collections.namedtuple("NightOutcome", "found snoring added other rules")):
    """A calibration night's snoring segments found, its snoring segments, its other segments the
    classifier adds to the rules alone's, and the shares of its other sounds called snoring, with
    the classifier and by the rules alone. Recipes are compared by the counts summed over the nights."""

    @property
    def found_share(self):
        return self.found / self.snoring if self.snoring else 1.0


class CalibrationNight:
    """A calibration night (tools/build_night.py --calibration) heard at the network's rate, with its
    ground truth per segment."""

    def __init__(self, wav, truth, cache):
        self.name = os.path.splitext(os.path.basename(wav))[0]
        self.truth = truth
        self.stream = CalibrationStream("noise", "night", cr.RATE, cr.decode([wav]), cache,
                                        scipy.io.wavfile.read(wav, mmap=True))

    def outcome(self, probabilities):
        """The night's NightOutcome from the windows' snoring probabilities."""
        d = self.stream.decisions(probabilities)
        snoring = [on for (on, _), k in zip(d, self.truth) if k == "snoring"]
        other = [(on, off) for (on, off), k in zip(d, self.truth) if k == "other"]
        return NightOutcome(sum(snoring), len(snoring), sum(on and not off for on, off in other),
                            np.mean([on for on, _ in other]) if other else 0.0,
                            np.mean([off for _, off in other]) if other else 0.0)


def calibration_night_files(folder):
    """(WAV path, ground truth per segment) of each calibration night in folder, by seed."""
    nights = []
    for wav in sorted(glob.glob(os.path.join(folder, "calibration-night-*.wav"))):
        with open(wav[:-4] + ".csv", newline="") as f:
            nights.append((wav, [r["truth"] for r in csv.DictReader(f)]))
    return nights


def calibration_nights(folder, cache):
    return [CalibrationNight(wav, truth, cache) for wav, truth in calibration_night_files(folder)]


def with_bias(p, bias):
    """Snoring probabilities p (the network's, bias 0) with bias added to the snoring logit."""
    p = np.asarray(p, dtype=np.float64)
    e = p * np.exp(bias)
    return e / np.maximum(e + (1.0 - p), 1e-300)


def members_snoring(members, windows):
    """Each member's snoring probability of windows at bias 0: (windows, members)."""
    return np.stack([net.member_outputs(m, windows)[:, SNORING] for m in members], axis=1)


def stream_snoring(members, stream):
    """Each window's snoring probability of each member at bias 0 (0 for silent windows)."""
    heard = [v for v in stream.rows if v is not None]
    p = iter(members_snoring(members, heard) if heard else [])
    return np.array([np.zeros(len(members)) if v is None else next(p) for v in stream.rows]).reshape(-1, len(members))


def added_share(decisions):
    """A recording's share of segments that the classifier calls snoring and the rules alone do not,
    from its (with the classifier, by the rules alone) decisions."""
    return np.mean([on and not off for on, off in decisions])


def calibrate(streams, cache, members, nights=(), watched=()):
    """The bias on the snoring logit: the most snoring found while the classifier adds at most
    OTHER_ADDED_ALL to the share of other sounds' segments called snoring over the rules alone (the
    mean of the recordings' shares) in all calibration categories together, at most
    OTHER_ADDED_CATEGORY in every category with MIN_CATEGORY_SEGMENTS segments or more, and at
    most NIGHT_OTHER_ADDED on each of the calibration nights. Segments are decided by the mirror of
    the engine's rules (classifier_eval.decide). members: the fitted networks, whose snoring
    probabilities are averaged as the app averages them. watched: other sounds whose share called
    snoring is printed, bounding nothing."""
    cal = [CalibrationStream(cls, cat, rate, x, cache) for _, cls, _, rate, x, cat in streams]
    watch = [CalibrationStream(cls, cat, rate, x, cache) for _, cls, _, rate, x, cat in watched]
    watch_snoring = [stream_snoring(members, c) for c in watch]
    snoring = [stream_snoring(members, c) for c in cal]
    night_snoring = [stream_snoring(members, n.stream) for n in nights]
    rows = []
    for bias in BIASES:
        found, added, segments = [], {}, {}
        for c, p in zip(cal, snoring):
            decisions = c.decisions(with_bias(p, bias).mean(axis=1))
            if c.snoring:
                found += [on for on, _ in decisions]
            elif decisions:
                # Each recording counts once in its category, however long: one long recording
                # must not decide the bias for all of them.
                added.setdefault(c.cat, []).append(added_share(decisions))
                segments[c.cat] = segments.get(c.cat, 0) + len(decisions)
        shares = {k: np.mean(v) for k, v in added.items() if segments[k] >= MIN_CATEGORY_SEGMENTS}
        total = np.mean(np.concatenate([np.array(v, dtype=float) for v in added.values()]))
        worst = max(shares.values(), default=0.0)
        recall = np.mean(found)
        on_nights = [n.outcome(with_bias(p, bias).mean(axis=1)) for n, p in zip(nights, night_snoring)]
        watched_added = {}
        for c, p in zip(watch, watch_snoring):
            d = c.decisions(with_bias(p, bias).mean(axis=1))
            if d:
                watched_added.setdefault(c.cat, []).append(added_share(d))
        print("    bias %5.2f: other sounds added %.3f in all, at most %.3f in a category, snoring found %.3f%s%s%s"
              % (bias, total, worst, recall,
                 "".join("; %s: snoring %.3f, other %.3f (rules %.3f)" % (n.name, f.found_share, f.other, f.rules)
                         for n, f in zip(nights, on_nights)),
                 "".join("; watched %s: added %.3f" % (k, np.mean(v)) for k, v in sorted(watched_added.items())),
                 "; nights: snoring found %d of %d, other segments added %d"
                 % tuple(sum(getattr(f, k) for f in on_nights) for k in ("found", "snoring", "added"))
                 if nights else ""))
        added_on_nights = {n.name: f.other - f.rules for n, f in zip(nights, on_nights)}
        rows.append((bias, max(worst, total), recall, dict(shares, all=total, **added_on_nights),
                     total <= OTHER_ADDED_ALL and worst <= OTHER_ADDED_CATEGORY
                     and all(v <= NIGHT_OTHER_ADDED for v in added_on_nights.values())))
    allowed = [r for r in rows if r[4]]
    if not allowed:
        # Say so: the weights are still written, at the lowest bias, but they add more other
        # sounds than the bounds allow (the categories' and the nights' added shares).
        print("    other sounds added at the lowest bias already: " + ", ".join(
            "%s %.3f" % kv for kv in sorted(rows[0][3].items()) if kv[1] > 0))
        allowed = rows[:1]
    return allowed[-1][:4]


def write_header(path, members, bias, info):
    def lit(v):
        text = "%.9g" % v
        return text + ("f" if any(c in text for c in ".en") else ".0f")

    def arr(name, key, order=None):
        values = (np.asarray(m[key]) if order is None else np.asarray(m[key]).transpose(order) for m in members)
        body = ", ".join(lit(v) for a in values for v in a.ravel())
        return "inline constexpr float %s[] = {%s};\n" % (name, body)

    first = members[0]
    with open(path, "w") as f:
        f.write("#pragma once\n// Generated by tools/train_classifier.py; do not edit by hand.\n")
        f.write("// %s\n" % info)
        f.write("namespace snoring_weights {\n")
        f.write("inline constexpr int kMembers = %d; // averaged networks; each array holds them one after another\n"
                % len(members))
        f.write("inline constexpr int kFrameInputs = %d;\n" % first["c1w"].shape[1])
        f.write("inline constexpr int kChannels = %d;\n" % first["c1w"].shape[0])
        for i in CONVOLUTIONS:
            f.write("inline constexpr int kKernel%d = %d;\n" % (i, first["c%dw" % i].shape[2]))
        f.write("inline constexpr int kInputs = %d; // window features\n" % first["mean"].shape[0])
        f.write("inline constexpr int kHidden = %d;\n" % first["w1"].shape[0])
        f.write("inline constexpr int kOutputs = %d; // %s\n" % (first["w2"].shape[0], ", ".join(cf.CLASSES)))
        f.write("inline constexpr float kSnoringBias = %s; // added to each member's snoring logit\n" % lit(bias))
        f.write(arr("kFrameMean", "frame_mean") + arr("kFrameScale", "frame_scale"))
        f.write("// Convolutions: [tap][in][out].\n")
        for i in CONVOLUTIONS:
            f.write(arr("kConv%dW" % i, "c%dw" % i, (2, 1, 0)) + arr("kConv%dB" % i, "c%db" % i))
        f.write("// Hidden layer: [hidden][channel means, channel maxima, window features].\n")
        f.write(arr("kMean", "mean") + arr("kScale", "scale"))
        f.write(arr("kW1", "w1") + arr("kB1", "b1") + arr("kW2", "w2") + arr("kB2", "b2"))
        f.write("} // namespace snoring_weights\n")


def read_header(path):
    """The members, bias and description (write_header's info) of a header write_header wrote."""
    import re
    text = open(path).read()

    def count(name):
        return int(re.search(r"k%s = (\d+)" % name, text).group(1))

    def arrays(name):
        body = re.search(r"k%s\[\] = \{([^}]*)\}" % name, text).group(1)
        return np.split(np.array([float(v.rstrip("f")) for v in body.split(", ")]), count("Members"))

    channels, hidden, outputs = count("Channels"), count("Hidden"), count("Outputs")
    inputs = (count("FrameInputs"),) + (channels,) * (len(CONVOLUTIONS) - 1)
    parts = {key: arrays(name) for key, name in (
        ("frame_mean", "FrameMean"), ("frame_scale", "FrameScale"), ("mean", "Mean"), ("scale", "Scale"),
        ("w1", "W1"), ("b1", "B1"), ("w2", "W2"), ("b2", "B2"))}
    parts.update({"c%d%s" % (i, k): arrays("Conv%d%s" % (i, k.upper())) for i in CONVOLUTIONS for k in "wb"})
    members = []
    for m in range(count("Members")):
        p = {key: parts[key][m] for key in parts}
        p["w1"], p["w2"] = p["w1"].reshape(hidden, -1), p["w2"].reshape(outputs, hidden)
        for i in CONVOLUTIONS:  # stored [tap][in][out]
            p["c%dw" % i] = p["c%dw" % i].reshape(count("Kernel%d" % i), inputs[i - 1], channels).transpose(2, 1, 0)
        members.append(p)
    bias = float(re.search(r"kSnoringBias = ([^;]*);", text).group(1).rstrip("f"))
    info = re.search(r"^// (.*)\nnamespace snoring_weights", text, re.M).group(1)
    return members, bias, info


def write_outputs_fixture(path, members, bias):
    """The network's outputs for the windows of the features fixture's signal, for the C++ test."""
    rate = 22050
    x = cf.fixture_signal(rate, int(rate * 4.6))
    with open(path, "w") as f:
        f.write("# rate window_end outputs...; written by tools/train_classifier.py\n")
        for end, frames, g in cf.windows(x, rate):
            o = net.outputs(members, [(net.frame_input(frames), cf.window_features(frames, rate, g.hop))], bias)[0]
            f.write("%d %d %s\n" % (rate, end, " ".join("%.9g" % v for v in o)))


def sleep_sound_streams(cli, seed, per_sound):
    """The app's own sleep sounds, which the microphone hears when one plays, every fifth calibrating.
    Deterministic for a seed; evaluate_classifier.py draws its own from another."""
    rng = np.random.default_rng(seed)
    for i, (name, cls, x) in enumerate(cd.sleep_sounds(cli, rng, per_sound, 12.0)):
        yield ("gen_" + name, cls, CALIBRATION if i % 5 == 2 else FIT, cd.RATE, x, "generated sleep sound")


def training_sources(data, rng, cli, cache_dir):
    """(fit, calibration, watched) sources with their augmented copies; nothing held out is loaded."""
    sources = [s for s in list(kaggle_streams(data)) + list(audioset_streams(data)) if s[2] != HELD_OUT]
    sources += list(real_streams(data, (FIT, CALIBRATION)))
    sources += list(generated_streams(SEED, GENERATED_PER_KIND, cd.TRAIN_VOICES))
    sources += list(sleep_sound_streams(cli, SEED + 5000, SLEEP_SOUND_CLIPS))
    fit = [s for s in sources if s[2] == FIT]
    cal = [s for s in sources if s[2] == CALIBRATION]
    fit, cal = fit + list(augmented(fit, rng)), cal + list(augmented(cal, rng))
    # Augmented from a generator of their own, so the other sources' copies stay as they were.
    debian = list(debian_streams(os.path.join(cache_dir, "debian-sounds")))
    debian += list(augmented(debian, np.random.default_rng(SEED + 7000)))
    return fit + [s for s in debian if s[2] == FIT], cal, [s for s in debian if s[2] == CALIBRATION]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("data", nargs="?", default=os.path.join(REPO, "..", "shared", "data"))
    ap.add_argument("--out", default=os.path.join(REPO, "src", "services", "SnoringClassifierWeights.h"))
    ap.add_argument("--fixture", default=os.path.join(REPO, "tests", "data", "audio_features_fixture.txt"))
    ap.add_argument("--outputs-fixture", default=os.path.join(REPO, "tests", "data", "classifier_outputs_fixture.txt"))
    ap.add_argument("--cache", default=CACHE)
    ap.add_argument("--cli", required=True, help="the dormivox-cli executable whose sleep sounds are heard")
    ap.add_argument("--seeds", type=int, nargs="+", default=list(MEMBER_SEEDS), help="the members' seeds")
    ap.add_argument("--models", help="keep each fitted member in this folder; reuse those found there")
    ap.add_argument("--recalibrate", action="store_true",
                    help="fit nothing: calibrate the bias of the members already in --out anew (after a"
                         " change to the engine's rules or the reading) and write it there and into"
                         " --outputs-fixture")
    ap.add_argument("--nights", help="the bias must also hold the calibration nights in this folder")
    args = ap.parse_args()

    rng = np.random.default_rng(SEED)
    cache = FeatureCache(args.cache)
    nights = calibration_nights(args.nights, cache) if args.nights else []
    if args.nights and not nights:
        sys.exit("no calibration-night-*.wav in %s" % args.nights)
    fit, cal, watched = training_sources(args.data, rng, args.cli, args.cache)
    print("streams: %d fitted, %d calibration, %d watched" % (len(fit), len(cal), len(watched)), flush=True)
    if args.recalibrate:
        members, old_bias, info = read_header(args.out)
        bias = calibrate(cal, cache, members, nights, watched)[0]
        print("calibration: snoring bias %.2f (the weights have %.2f)" % (bias, old_bias))
        if bias != old_bias:
            write_header(args.out, members, bias, info)
            write_outputs_fixture(args.outputs_fixture, members, bias)
            print("wrote", args.out, "and", args.outputs_fixture)
        return

    inputs, y, owner = stream_windows(fit, cache)
    print("training windows:", ", ".join("%s %d" % (c, (y == i).sum()) for i, c in enumerate(cf.CLASSES)), flush=True)
    boost = np.array([CATEGORY_BOOST.get(fit[i][5], 1.0) for i in owner])
    members = fit_members(inputs, y, boost, args.seeds, args.models)

    def outputs_fn(v, bias=0.0):
        return net.outputs(members, v, bias)

    bias, worst, found, shares = calibrate(cal, cache, members, nights, watched)
    print("calibration: snoring bias %.2f, other sounds added at most %.3f, snoring found %.3f"
          % (bias, worst, found))
    for cat, share in sorted(shares.items()):
        print("    %-24s %.3f" % (cat, share))
    xc, yc, _ = stream_windows(cal, cache)
    top = outputs_fn(xc, bias).argmax(axis=1)
    print("calibration windows, top label right: " + ", ".join(
        "%s %.2f" % (c, (top[yc == i] == i).mean()) for i, c in enumerate(cf.CLASSES) if (yc == i).any()))

    write_header(args.out, members, bias, "%d members of frame inputs %d, channels %d, window features %d, hidden %d,"
                 " outputs %d; fitted on %d windows" % (len(members), cf.FRAME_FEATURES, net.CHANNELS,
                                                        cf.WINDOW_FEATURES, net.HIDDEN, len(cf.CLASSES), len(y)))
    cf.write_fixture(args.fixture)
    write_outputs_fixture(args.outputs_fixture, members, bias)
    print("wrote", args.out, args.fixture, "and", args.outputs_fixture)


if __name__ == "__main__":
    main()
