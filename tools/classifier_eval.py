"""Held-out evaluation: whole 5-s segments decided by a mirror of the segment rules, classifier on/off."""
import numpy as np

import classifier_features as cf

SEGMENT_SECONDS = 5.0
FRESH_SECONDS = 8.0


def mlp_outputs(x, mean, scale, coefs, intercepts, bias):
    """Class probabilities as SnoringClassifier computes them: softmax with the snoring bias."""
    z = (np.atleast_2d(x) - mean) / scale
    h = np.maximum(0.0, z @ coefs[0] + intercepts[0])
    logits = h @ coefs[1] + intercepts[1]
    logits[:, 0] += bias
    logits -= logits.max(axis=1, keepdims=True)
    e = np.exp(logits)
    return e / e.sum(axis=1, keepdims=True)


def mlp_snoring(x, mean, scale, coefs, intercepts, bias):
    return mlp_outputs(x, mean, scale, coefs, intercepts, bias)[:, 0]


def classifier_results(x, rate, model_fn):
    """(time in s, snore confidence) of each 3-s window as the live classifier delivers them."""
    out, recent = [], []
    for end, frames, g in cf.windows(x, rate):
        silent = len(frames) == 0 or cf.window_level(frames) <= cf.SILENCE_LEVEL_DB
        recent.append(0.0 if silent else float(model_fn(cf.window_features(frames, rate, g.hop))[0]))
        out.append((end / rate, 0.0 if silent else cf.smoothed_confidence(recent)))
    return out


def segment_features(seg, rate):
    rms = np.sqrt(np.mean(seg ** 2)) if len(seg) else 0.0
    dbfs = 20 * np.log10(max(rms, 1e-7))
    mean_abs = np.mean(np.abs(seg)) if len(seg) else 0.0
    form = 1.0 if len(seg) < 2 or rms == 0 or mean_abs == 0 else rms / mean_abs
    primary = 0.0
    if len(seg) >= 2048:
        w = 0.54 - 0.46 * np.cos(2 * np.pi * np.arange(2048) / 2048)
        spec = np.fft.rfft(seg[:2048] * w)
        p = np.abs(spec[:1024]) ** 2
        p[0] += np.abs(spec[1024]) ** 2
        bw = rate / 2048.0
        lo, hi = int(100 / bw), min(int(400 / bw), 1023)
        total = p.sum()
        if total > 0 and hi > lo:
            primary = p[lo:hi + 1].sum() / total
    return dbfs, primary, form


def decide(dbfs, primary, form, conf, fresh):
    """The segment rules: returns (is snoring, deciding rule)."""
    detected = conf > 0.3
    if dbfs <= -90:
        return False, "silence"
    if fresh and detected and conf > 0.35:
        return True, "classifier"
    if dbfs <= -80:
        return False, "quiet"
    if fresh and conf > 0.2 and (primary > 0.25 or form > 1.4):
        return True, "fusion"
    if primary > 0.35 and 1.5 < form < 5:
        return True, "primary"
    return False, "noise"


def stream_segments(x, rate, model_fn):
    """Per 5-s segment: (decision on, decision off, reading confidence)."""
    results = classifier_results(x, rate, model_fn)
    seg_len = int(SEGMENT_SECONDS * rate)
    out = []
    for s in range(len(x) // seg_len):
        t = (s + 1) * SEGMENT_SECONDS
        seen = [r for r in results if r[0] <= t + 1e-9]
        conf, fresh = (seen[-1][1], t - seen[-1][0] < FRESH_SECONDS) if seen else (0.0, False)
        f = segment_features(x[s * seg_len:(s + 1) * seg_len], rate)
        out.append((decide(*f, conf, fresh), decide(*f, 0.0, False), conf))
    return out


def report_segments(streams, model_fn):
    rows = {"kaggle snoring": [], "audioset clips": [], "other sounds": []}
    for name, label, _, rate, x in streams:
        segs = stream_segments(x, rate, model_fn)
        if name.startswith("1_"):
            rows["kaggle snoring"] += segs
        elif label == 0:
            # Weak labels: a clip is found when either of its segments is.
            on = max(segs, key=lambda s: s[0][0])
            off = max(segs, key=lambda s: s[1][0])
            rows["audioset clips"].append((on[0], off[1], on[2]))
        else:
            rows["other sounds"] += segs
    for key, segs in rows.items():
        n = len(segs)
        if n == 0:
            continue
        on = sum(s[0][0] for s in segs)
        off = sum(s[1][0] for s in segs)
        print("%-15s n=%3d  snoring with classifier %5.1f%%  without %5.1f%%" % (key, n, 100.0 * on / n, 100.0 * off / n))
        errors = {}
        for (is_snore, rule), _, conf in segs:
            wrong = is_snore != (key != "other sounds")
            if wrong:
                cause = "fixed rules" if rule in ("primary", "silence") else "classifier reading"
                errors[cause] = errors.get(cause, 0) + 1
        print("                errors with classifier: %s" % (errors or "none"))
