#!/usr/bin/env python3
"""Chooses the snoring reading's rule by cross-validation by source inside the training part.

Usage: tools/choose_reading_rule.py [DATA_DIR]

For each of four folds of the training sources (every kind of source spread over the folds, a source's
augmented copies with it) the network is refitted without the fold, the snoring bias is calibrated on
the calibration part for each candidate rule and bound on other sounds (the training script's
procedure), and the fold's recordings are decided segment by segment by the mirror of the segment
rules. Prints, per rule and bound, the snoring found and the other sounds ending as snoring with the
classifier and by the rules alone. Held-out sources are never loaded.
"""
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import classifier_features as cf  # noqa: E402
import classifier_data as cd  # noqa: E402
import classifier_eval as ev  # noqa: E402
import train_classifier as tc  # noqa: E402

FOLDS = 4
BOUNDS = (0.01, 0.02, 0.03)  # shares of calibration other-sound segments allowed above 0.2


def base_name(name):
    return name.split("@")[0].split("+bed")[0]


def load(data):
    """Window features and segment features of every training and calibration stream."""
    rng = np.random.default_rng(tc.SEED)
    sources = list(tc.kaggle_streams(data)) + list(tc.audioset_streams(data))
    sources += list(tc.generated_streams(tc.SEED, tc.GENERATED_PER_KIND, cd.TRAIN_VOICES))
    fit = [s for s in sources if s[2] == tc.FIT]
    cal = [s for s in sources if s[2] == tc.CALIBRATION]
    fit += list(tc.augmented(fit, rng))
    cal += list(tc.augmented(cal, rng))
    out = []
    for name, label, part, rate, x in fit + cal:
        rows = []
        for _, frames, g in cf.windows(x, rate):
            silent = len(frames) == 0 or cf.window_level(frames) <= cf.SILENCE_LEVEL_DB
            rows.append(None if silent else cf.window_features(frames, rate, g.hop))
        seg_len = int(ev.SEGMENT_SECONDS * rate)
        segs = [ev.segment_features(x[s * seg_len:(s + 1) * seg_len], rate) for s in range(len(x) // seg_len)]
        ends = [e / rate for e, _, _ in cf.windows(x, rate)]
        out.append(dict(name=name, label=label, part=part, rows=rows, segs=segs, ends=ends))
    return out


# Candidate rules: the reading from the window probabilities so far (oldest first).

def geo(ps):
    return ps[-1] if len(ps) < 2 else float(np.sqrt(ps[-1] * ps[-2]))


def mean2(ps):
    return ps[-1] if len(ps) < 2 else 0.5 * (ps[-1] + ps[-2])


def maxk(k):
    return lambda ps: max(ps[-k:])


def decay(d):
    def rule(ps):
        r = 0.0
        for p in ps:
            r = max(p, r * d)
        return r
    return rule


RULES = {"geomean2": geo, "mean2": mean2, "max2": maxk(2), "max3": maxk(3), "max4": maxk(4),
         "decay0.5": decay(0.5), "decay0.7": decay(0.7), "decay0.8": decay(0.8), "2nd-of-3": cf.smoothed_confidence}


def readings(probs, silent, rule):
    ps, out = [], []
    for p, s in zip(probs, silent):
        ps.append(0.0 if s else p)
        out.append(0.0 if s else rule(ps))
    return out


def softmax_snoring(logits, bias):
    z = logits.copy()
    z[:, 0] += bias
    z -= z.max(axis=1, keepdims=True)
    e = np.exp(z)
    return e[:, 0] / e.sum(axis=1)


def stream_probs(item, logits, bias):
    silent = [r is None for r in item["rows"]]
    p = np.zeros(len(silent))
    if logits is not None and len(logits):
        p[~np.array(silent)] = softmax_snoring(logits, bias)
    return p, silent


def calibrate(cal_items, cal_logits, rule, bound):
    table = []
    for bias in np.arange(-4.0, 2.01, 0.25):
        neg, pos, rec = [], [], []
        for item, lg in zip(cal_items, cal_logits):
            conf = readings(*stream_probs(item, lg, bias), rule)
            seg = conf[2::3] or conf[-1:]
            (pos if item["label"] == tc.SNORING else rec if not item["name"].startswith("gen_") else neg).extend(seg)
        neg, pos, rec = np.array(neg), np.array(pos), np.array(rec)
        table.append((bias, max((neg > 0.2).mean(), (rec > 0.2).mean()), (pos > 0.35).mean()))
    allowed = [t for t in table if t[1] <= bound] or table[:1]
    enough = [t for t in allowed if t[2] >= tc.READING_RECALL]
    return (enough[0] if enough else allowed[-1])[0]


def segments(item, conf):
    out = []
    for s, f in enumerate(item["segs"]):
        t = (s + 1) * ev.SEGMENT_SECONDS
        seen = [i for i, e in enumerate(item["ends"]) if e <= t + 1e-9]
        c, fresh = (conf[seen[-1]], t - item["ends"][seen[-1]] < ev.FRESH_SECONDS) if seen else (0.0, False)
        out.append((ev.decide(*f, c, fresh)[0], ev.decide(*f, 0.0, False)[0]))
    return out


def score(items, logits, bias, rule, tally):
    for item, lg in zip(items, logits):
        segs = segments(item, readings(*stream_probs(item, lg, bias), rule))
        if not segs:
            continue
        if item["name"].startswith("1_"):
            key = "kaggle"
        elif item["label"] == tc.SNORING:
            key = "audioset"
            segs = [(any(s[0] for s in segs), any(s[1] for s in segs))]
        else:
            key = "gen" if item["name"].startswith("gen_") else "rec"
        t = tally.setdefault(key, [0, 0, 0])
        t[0] += len(segs)
        t[1] += sum(s[0] for s in segs)
        t[2] += sum(s[1] for s in segs)


def fit_logits(train_items, eval_items):
    rows, labels, recorded = [], [], []
    for it in train_items:
        for r in it["rows"]:
            if r is not None:
                rows.append(r)
                labels.append(it["label"])
                recorded.append(not it["name"].startswith("gen_") and it["label"] != tc.SNORING)
    scaler, model = tc.train(np.array(rows), np.array(labels), np.array(recorded))

    def logits(it):
        v = [r for r in it["rows"] if r is not None]
        if not v:
            return None
        z = (np.array(v) - scaler.mean_) / scaler.scale_
        h = np.maximum(0.0, z @ model.coefs_[0] + model.intercepts_[0])
        return h @ model.coefs_[1] + model.intercepts_[1]
    return [logits(it) for it in eval_items]


def folds(fit):
    bases = sorted({base_name(it["name"]) for it in fit})
    kinds = {}
    for b in bases:
        kinds.setdefault(b.split("/")[0].split("_")[0] + ("s" if b.startswith("1_") else ""), []).append(b)
    fold_of = {}
    for members in kinds.values():
        for i, b in enumerate(members):
            fold_of[b] = i % FOLDS
    for k in range(FOLDS):
        train_items = [it for it in fit if fold_of[base_name(it["name"])] != k]
        test_items = [it for it in fit if fold_of[base_name(it["name"])] == k and base_name(it["name"]) == it["name"]]
        yield train_items, test_items


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("data", nargs="?", default=os.path.join(tc.REPO, "..", "shared", "data"))
    args = ap.parse_args()
    items = load(args.data)
    fit = [it for it in items if it["part"] == tc.FIT]
    cal = [it for it in items if it["part"] == tc.CALIBRATION]
    per_fold = []
    for train_items, test_items in folds(fit):
        lg = fit_logits(train_items, test_items + cal)
        per_fold.append((test_items, lg[:len(test_items)], lg[len(test_items):]))
    for bound in BOUNDS:
        for name, rule in RULES.items():
            tally, biases = {}, []
            for test_items, test_lg, cal_lg in per_fold:
                biases.append(calibrate(cal, cal_lg, rule, bound))
                score(test_items, test_lg, biases[-1], rule, tally)
            kag, aud = tally["kaggle"], tally["audioset"]
            oth = [tally["gen"][i] + tally["rec"][i] for i in range(3)]
            print("bound %.2f %-9s biases %-24s snoring %5.1f%% (kaggle %d/%d, AudioSet %d/%d)  "
                  "other %4.1f%% vs %4.1f%% rules only, rise %+.1f" % (
                      bound, name, ",".join("%.2f" % b for b in biases), 100 * (kag[1] + aud[1]) / (kag[0] + aud[0]),
                      kag[1], kag[0], aud[1], aud[0], 100 * oth[1] / oth[0], 100 * oth[2] / oth[0],
                      100 * (oth[1] - oth[2]) / oth[0]), flush=True)


if __name__ == "__main__":
    main()
