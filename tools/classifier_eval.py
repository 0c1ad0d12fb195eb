"""A mirror of the segment rules: how the engine decides a 5-s segment, with and without a classifier reading."""
import numpy as np


SEGMENT_SECONDS = 5.0
FRESH_SECONDS = 8.0
SNORING_LEVELS = {"quiet", "light", "loud", "epic"}  # `dormivox-cli classify`'s snore_level, lower-cased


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
