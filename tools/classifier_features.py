"""Window features of the snoring classifier, mirroring src/dsp/AudioFeatures.cpp step by step.

Any change here must be made there too; tests/dsp/AudioFeaturesTest.cpp checks both against the
fixture written by `write_fixture`.
"""
import numpy as np

MEL_BANDS = 48
MIN_HZ = 50.0
MAX_HZ = 8000.0
FRAME_SECONDS = 0.032  # about; frames are half a frame apart
WINDOW_SECONDS = 3.0
HOP_SECONDS = 1.5
MOD_BANDS = ((1.0, 2.0), (2.0, 4.0), (4.0, 8.0), (8.0, 16.0))
EPS = 1e-12
FLOOR_DB = -100.0  # frame levels below this count as this (digital silence would dominate the spread)
FRAME_FEATURES = 7 + MEL_BANDS  # dB, mels, centroid, flatness, rolloff, harmonicity, flutter, flutter rate
SHAPE_FEATURES = FRAME_FEATURES - 1 - MEL_BANDS  # centroid to the flutter's rate
WINDOW_FEATURES = 5 + 2 * MEL_BANDS + 2 * SHAPE_FEATURES + len(MOD_BANDS)
FLUTTER = 5 + MEL_BANDS  # the flutter's column; its rate's is the next
FLUTTER_SPAN = 128  # 1-ms blocks of amplitude envelope each frame's flutter reads, ending where it ends
FLUTTER_LAGS = (7, 50)  # envelope periods of 7 to 50 ms: 20 to 143 Hz


def _fast_radices_only(n):
    for p in (2, 3, 5):
        while n % p == 0:
            n //= p
    return n == 1


def frame_length(rate):
    """The multiple of 32 nearest to FRAME_SECONDS whose prime factors are 2, 3 and 5 only."""
    target = rate * FRAME_SECONDS
    best = 32
    for n in range(32, int(2 * target + 32) + 1, 32):
        if _fast_radices_only(n) and abs(n - target) < abs(best - target):
            best = n
    return best


def hz_to_mel(f):
    return 2595.0 * np.log10(1.0 + f / 700.0)


def mel_to_hz(m):
    return 700.0 * (10.0 ** (m / 2595.0) - 1.0)


class FrameGeometry:
    def __init__(self, rate):
        self.rate = float(rate)
        self.n = frame_length(rate)
        self.hop = self.n // 2
        n = self.n
        self.k_lo = int(np.ceil(MIN_HZ * n / rate))
        self.k_hi = min(int(np.floor(MAX_HZ * n / rate)), n // 2)
        self.window = 0.5 - 0.5 * np.cos(2.0 * np.pi * np.arange(n) / n)
        self.freqs = np.arange(n // 2 + 1) * rate / n
        edges = mel_to_hz(np.linspace(hz_to_mel(MIN_HZ), hz_to_mel(MAX_HZ), MEL_BANDS + 2))
        fb = np.zeros((MEL_BANDS, n // 2 + 1))
        for m in range(MEL_BANDS):
            lo, mid, hi = edges[m], edges[m + 1], edges[m + 2]
            for k in range(self.k_lo, self.k_hi + 1):
                f = self.freqs[k]
                if lo < f < hi:
                    fb[m, k] = (f - lo) / (mid - lo) if f <= mid else (hi - f) / (hi - mid)
        self.filterbank = fb
        self.lag_min = max(1, int(rate / 500.0))
        self.lag_max = min(int(np.ceil(rate / 60.0)), n // 2)
        self.lag_step = lag_step(n, self.k_hi)
        self.acf_n = n // self.lag_step
        # The lags the harmonicity is read on, as indices of the shorter transform.
        self.acf_first = (self.lag_min + self.lag_step - 1) // self.lag_step
        self.acf_last = self.lag_max // self.lag_step


def lag_step(n, k_hi):
    """The largest step between autocorrelation lags that a transform n/step long gives exactly."""
    best = 1
    d = 2
    while n // d >= 2 * k_hi:
        if n % d == 0 and (n // d) % 2 == 0:
            best = d
        d += 1
    return best


def _band_acf(band, g, axis_shape):
    """Every lag_step-th lag of the band's autocorrelation (the band lies below the shorter
    transform's Nyquist; a top bin on it stands for its mirror image too)."""
    pz = np.zeros(axis_shape + (g.acf_n // 2 + 1,))
    pz[..., g.k_lo:g.k_hi + 1] = band
    if g.lag_step > 1 and 2 * g.k_hi == g.acf_n:
        pz[..., g.k_hi] *= 2.0
    return np.fft.irfft(pz, n=g.acf_n, axis=-1)


def frame_features(frame, g):
    """One frame's features alone, step by step; its flutter needs the stream before it (all_frames)."""
    x = frame.astype(np.float64)
    x = (x - x.mean()) * g.window
    spec = np.fft.rfft(x)
    p = (spec.real ** 2 + spec.imag ** 2) / (g.n * g.n)
    band = p[g.k_lo:g.k_hi + 1]
    f = g.freqs[g.k_lo:g.k_hi + 1]
    total = band.sum()
    out = np.zeros(FRAME_FEATURES)
    out[0] = 10.0 * np.log10(total + EPS)
    out[1:1 + MEL_BANDS] = 10.0 * np.log10(g.filterbank @ p + EPS)
    if total > EPS:
        out[1 + MEL_BANDS] = (f * band).sum() / total / MAX_HZ
        out[2 + MEL_BANDS] = np.exp(np.log(band + EPS).mean()) / (band.mean() + EPS)
        cum = np.cumsum(band)
        out[3 + MEL_BANDS] = f[int(np.searchsorted(cum, 0.85 * total))] / MAX_HZ
        r = _band_acf(band, g, ())
        if r[0] > 0 and g.acf_first <= g.acf_last:
            out[4 + MEL_BANDS] = max(0.0, r[g.acf_first:g.acf_last + 1].max() / r[0])
    return out


def all_frames(samples, g, batch=4096):
    """Every frame's features, hop apart: frame_features vectorised over frames."""
    count = 0 if len(samples) < g.n else (len(samples) - g.n) // g.hop + 1
    out = np.zeros((count, FRAME_FEATURES))
    for first in range(0, count, batch):
        idx = np.arange(first, min(count, first + batch))[:, None] * g.hop + np.arange(g.n)[None, :]
        out[first:first + idx.shape[0]] = _frames_block(samples[idx].astype(np.float64), g)
    out[:, FLUTTER], out[:, FLUTTER + 1] = flutter(samples, g.rate, np.arange(count) * g.hop + g.n)
    return out


def flutter_block(rate):
    """Samples per envelope block: about 1 ms."""
    return max(1, int(np.floor(rate / 1000.0 + 0.5)))


def flutter_smoothing(rate):
    """Samples averaged before the envelope (3 at 44.1 and 48 kHz, 1 at 16 and 22.05 kHz), so that
    sound above 8 kHz, which a 16-kHz capture never holds, weighs little in it."""
    return max(1, int(np.floor(rate / 16000.0 + 0.5)))


def flutter(samples, rate, ends):
    """Per frame ending at sample `ends`, how periodic the amplitude envelope of the FLUTTER_SPAN ms
    before it is at 20-143 Hz (the peak of its normalised autocorrelation over those lags), and at
    which rate (the shortest lag over that peak's lag: 1 at 143 Hz, 0.14 at 20 Hz). A snoring tract
    flutters and modulates its airflow noise there; breathing's noise is not modulated so, and a
    baby's cry or a stream's gurgle is modulated at rates of its own. The frames are too short to
    hear periods this long; both 0 until FLUTTER_SPAN ms have passed."""
    b, m = flutter_block(rate), flutter_smoothing(rate)
    x = np.asarray(samples, dtype=np.float64)
    if m > 1:
        x = np.convolve(x, np.full(m, 1.0 / m))[:len(x)]  # each sample the mean of the last m
    nb = len(x) // b
    out = np.zeros(len(ends))
    rate_out = np.zeros(len(ends))
    if nb < FLUTTER_SPAN or len(ends) == 0:
        return out, rate_out
    env = np.sqrt((x[:nb * b].reshape(nb, b) ** 2).mean(axis=1))
    last = np.asarray(ends) // b
    ok = last >= FLUTTER_SPAN
    e = env[(last[ok] - FLUTTER_SPAN)[:, None] + np.arange(FLUTTER_SPAN)[None, :]]
    e = e - e.mean(axis=1, keepdims=True)
    r0 = (e * e).sum(axis=1)
    best = np.zeros(len(e))
    where = np.zeros(len(e))
    for lag in range(FLUTTER_LAGS[0], FLUTTER_LAGS[1] + 1):
        r = (e[:, :-lag] * e[:, lag:]).sum(axis=1)
        where = np.where(r > best, lag, where)
        best = np.maximum(best, r)
    good = r0 > EPS * FLUTTER_SPAN
    out[ok] = np.where(good, best / np.where(r0 > 0, r0, 1.0), 0.0)
    rate_out[ok] = np.where(good & (where > 0), FLUTTER_LAGS[0] / np.maximum(where, 1), 0.0)
    return out, rate_out


def _frames_block(x, g):
    x = (x - x.mean(axis=1, keepdims=True)) * g.window
    spec = np.fft.rfft(x, axis=1)
    p = (spec.real ** 2 + spec.imag ** 2) / (g.n * g.n)
    band = p[:, g.k_lo:g.k_hi + 1]
    f = g.freqs[g.k_lo:g.k_hi + 1]
    total = band.sum(axis=1)
    out = np.zeros((len(x), FRAME_FEATURES))
    out[:, 0] = 10.0 * np.log10(total + EPS)
    out[:, 1:1 + MEL_BANDS] = 10.0 * np.log10(p @ g.filterbank.T + EPS)
    ok = total > EPS
    safe = np.where(ok, total, 1.0)
    out[:, 1 + MEL_BANDS] = np.where(ok, (band * f).sum(axis=1) / safe / MAX_HZ, 0.0)
    flat = np.exp(np.log(band + EPS).mean(axis=1)) / (band.mean(axis=1) + EPS)
    out[:, 2 + MEL_BANDS] = np.where(ok, flat, 0.0)
    cum = np.cumsum(band, axis=1)
    k = np.minimum((cum < 0.85 * total[:, None]).sum(axis=1), band.shape[1] - 1)
    out[:, 3 + MEL_BANDS] = np.where(ok, f[k] / MAX_HZ, 0.0)
    r = _band_acf(band, g, (len(x),))
    peak = r[:, g.acf_first:g.acf_last + 1].max(axis=1)
    harm = np.where(r[:, 0] > 0, np.maximum(0.0, peak / np.where(r[:, 0] > 0, r[:, 0], 1.0)), 0.0)
    out[:, 4 + MEL_BANDS] = np.where(ok, harm, 0.0)
    return out


def lower_quantile(values, q):
    s = np.sort(values)
    return s[int(q * (len(s) - 1))]


def modulation(env, frame_rate):
    """Shares of the level envelope's variance in each modulation band (DFT bins; total by Parseval)."""
    e = env - env.mean()
    n = len(e)
    j = np.arange(n)
    power = np.zeros(len(MOD_BANDS))
    top = MOD_BANDS[-1][1]
    k = 1
    while k <= n // 2 and k * frame_rate / n < top:
        fk = k * frame_rate / n
        ang = 2.0 * np.pi * j * k / n
        pk = np.dot(e, np.cos(ang)) ** 2 + np.dot(e, np.sin(ang)) ** 2
        for b, (lo, hi) in enumerate(MOD_BANDS):
            if lo <= fk < hi:
                power[b] += pk
        k += 1
    total = n * np.dot(e, e) / 2.0
    if n % 2 == 0:
        total += np.dot(e, np.cos(np.pi * j)) ** 2 / 2.0
    return power / total if total > EPS else power


def window_features(frames, rate, hop):
    """frames: (count, FRAME_FEATURES) of one window. Returns the model's input vector."""
    db = np.maximum(frames[:, 0], FLOOR_DB)
    mels = frames[:, 1:1 + MEL_BANDS]
    other = frames[:, 1 + MEL_BANDS:]
    p10, p50, p90 = (lower_quantile(db, q) for q in (0.1, 0.5, 0.9))
    shape = mels.mean(axis=0)
    shape = shape - shape.mean()
    depth = mels.std(axis=0)
    env = np.maximum(db, db.max() - 60.0)
    delta = np.abs(np.diff(env)).mean() if len(env) > 1 else 0.0
    active = (db > db.max() - 10.0).mean()
    feats = [np.array([p90 - p10, p50 - p10, db.std(), delta, active]), shape, depth,
             other.mean(axis=0), other.std(axis=0), modulation(env, rate / hop)]
    return np.concatenate(feats)


def window_level(frames):
    """The window's 90th-percentile frame level in dB (for the silence decision)."""
    return lower_quantile(frames[:, 0], 0.9)


def windows(samples, rate):
    """Yields (end_sample, frames) of every complete 3-s window, 1.5 s apart, as the C++ streams them."""
    g = FrameGeometry(rate)
    frames = all_frames(samples, g)
    win = int(np.floor(WINDOW_SECONDS * rate + 0.5))
    step = int(np.floor(HOP_SECONDS * rate + 0.5))
    end = win
    starts = np.arange(len(frames)) * g.hop
    while end <= len(samples):
        sel = (starts >= end - win) & (starts + g.n <= end)
        yield end, frames[sel], g
        end += step


SILENCE_LEVEL_DB = -85.0  # windows whose 90th-percentile frame level is at or below this are silence
# The model's outputs, in order; SnoringClassifier names them the same.
CLASSES = ("snoring", "breathing", "speech", "cough", "laughter", "music", "noise")


READING_WINDOWS = 3  # windows 1.5 s apart: the last 4.5 s
ONSET_CONFIDENCE = 0.7  # SnoringClassifier::kOnsetConfidence


def recipe():
    """What the windows' features depend on besides the code's steps, as bytes: a feature cache
    keyed on it cannot serve features of other bands, frames or windows."""
    return repr((MEL_BANDS, MIN_HZ, MAX_HZ, FRAME_SECONDS, WINDOW_SECONDS, HOP_SECONDS, MOD_BANDS, FLOOR_DB,
                 FLUTTER_SPAN, FLUTTER_LAGS, SILENCE_LEVEL_DB)).encode()


def smoothed_confidence(recent):
    """The snoring reading from the probabilities of the windows so far (oldest first): the second
    highest of the last three, or the latest above ONSET_CONFIDENCE. Snoring lasts across windows, so
    one confident window among others alone reads low; intermittent snoring leaves a breath gap of
    about one window, which must not hide it; snoring that has just begun fills only the latest."""
    last = sorted(recent[-READING_WINDOWS:])
    latest = recent[-1]
    return float(max(last[-2] if len(last) > 1 else last[-1], latest if latest > ONSET_CONFIDENCE else 0.0))


def fixture_signal(rate, count):
    """A reproducible test signal: a buzzing 110 Hz tone under a slow swell plus LCG noise."""
    state = 12345
    out = np.zeros(count)
    for n in range(count):
        state = (1103515245 * state + 12345) % 2147483648
        noise = state / 2147483648.0 - 0.5
        t = n / rate
        out[n] = 0.3 * np.sin(2 * np.pi * 110 * t) * (0.5 + 0.5 * np.sin(2 * np.pi * 0.7 * t)) + 0.1 * noise
    return out


def write_fixture(path, rate=22050):
    x = fixture_signal(rate, int(rate * 4.6))
    with open(path, "w") as f:
        f.write("# rate windows features...; written by tools/train_classifier.py\n")
        for end, frames, g in windows(x, rate):
            v = window_features(frames, rate, g.hop)
            f.write("%d %d %.9g %s\n" % (rate, end, window_level(frames), " ".join("%.9g" % a for a in v)))
