"""Training and evaluation material for the snoring classifier that is generated, not recorded.

Everything here is deterministic for a given numpy Generator, so training is reproducible from the
repository. Speech comes from espeak-ng (a Debian package), everything else is synthesised: music,
fans, rain, traffic, household knocks and quiet normal breathing; the evaluation also plays the
app's own sleep sounds, rendered by dormivox-cli. None of it is written into the repository;
train_classifier.py keeps it in memory and the evaluation writes it to a temporary folder.
"""
import os
import subprocess
import tempfile

import numpy as np
from scipy.signal import butter, fftconvolve, resample_poly, sosfilt

RATE = 16000

TEXTS = [
    "The weather tomorrow will be mostly cloudy with a chance of rain in the afternoon.",
    "I told you already, we are going to my mother's place on Sunday, not on Saturday.",
    "Good evening and welcome to the late news. Our top story tonight concerns the election.",
    "Could you please turn off the light when you come to bed? I have to get up early.",
    "In the second half the home team pressed forward, but the keeper made three fine saves.",
    "Add two cups of flour, a pinch of salt, and stir slowly until the dough is smooth.",
    "Remember to call the plumber about the leak under the kitchen sink before Friday.",
    "Scientists say the new telescope will let us see galaxies formed shortly after the big bang.",
    "Once upon a time there lived a king who had three daughters and a very old horse.",
    "Are you still awake? I think I heard something downstairs, maybe it was the cat.",
    "Stocks fell sharply this morning as investors worried about rising interest rates.",
    "Hello, yes, this is she. No, I can't talk right now, can I call you back in an hour?",
]

# Training and held-out voices never overlap, so the held-out speech is a voice the model never heard.
TRAIN_VOICES = ["en-us+m1", "en-us+f2", "en+m3", "en+f4", "de+m2", "fr+f1", "es+m4", "it+f3",
                "nl+m5", "pl+f5", "ru+m6", "pt+m7", "sv+f1", "en-gb-x-rp+m2", "hi+m1", "tr+f2",
                "en+croak", "en+klatt", "cs+m3", "el+f4"]
TEST_VOICES = ["en-us+m4", "en+f1", "de+f3", "fr+m6", "es+f5", "fi+m2", "hu+f2", "en+whisper",
               "ro+m3", "da+f4"]


def _norm(x, dbfs):
    rms = np.sqrt(np.mean(x ** 2)) + 1e-12
    return x * (10 ** (dbfs / 20.0) / rms)


def coloured_noise(rng, n, slope):
    """Noise whose power falls as f^-slope (0 white, 1 pink, 2 brown)."""
    spec = np.fft.rfft(rng.standard_normal(n))
    f = np.fft.rfftfreq(n, 1.0 / RATE)
    f[0] = f[1]
    x = np.fft.irfft(spec * f ** (-slope / 2.0), n)
    return x / (np.std(x) + 1e-12)


def band(x, lo, hi, order=4):
    sos = butter(order, [lo, hi], btype="band", fs=RATE, output="sos")
    return sosfilt(sos, x)


def lowpass(x, hi, order=4):
    return sosfilt(butter(order, hi, btype="low", fs=RATE, output="sos"), x)


def highpass(x, lo, order=4):
    return sosfilt(butter(order, lo, btype="high", fs=RATE, output="sos"), x)


def room(rng, x, rt=None, wet=None):
    """A small bedroom: exponentially decaying noise as the impulse response."""
    rt = rng.uniform(0.15, 0.6) if rt is None else rt
    wet = rng.uniform(0.1, 0.5) if wet is None else wet
    n = int(rt * RATE)
    ir = rng.standard_normal(n) * np.exp(-6.9 * np.arange(n) / n)
    ir = lowpass(ir, rng.uniform(3000, 7000))
    y = fftconvolve(x, ir)[: len(x)]
    y *= np.std(x) / (np.std(y) + 1e-12)
    return (1 - wet) * x + wet * y


# --- speech -------------------------------------------------------------------------------------

_speech_cache = {}


def espeak(voice, text, speed, pitch):
    key = (voice, text, speed, pitch)
    if key not in _speech_cache:
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "s.wav")
            subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch), "-w", path, text],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            import scipy.io.wavfile
            rate, data = scipy.io.wavfile.read(path)
        x = data.astype(np.float64) / 32768.0
        _speech_cache[key] = resample_poly(x, RATE, rate) if rate != RATE else x
    return _speech_cache[key]


def speech(rng, voices, seconds):
    """Talk of one or two voices with pauses, as from a partner or a phone call."""
    out = []
    n = int(seconds * RATE)
    who = [voices[i] for i in rng.choice(len(voices), size=2)]
    while sum(len(o) for o in out) < n:
        v = who[int(rng.integers(2))]
        text = TEXTS[int(rng.integers(len(TEXTS)))]
        out.append(espeak(v, text, int(rng.integers(110, 220)), int(rng.integers(20, 80))))
        out.append(np.zeros(int(rng.uniform(0.1, 1.5) * RATE)))
    x = np.concatenate(out)[:n]
    return x


def television(rng, voices, seconds):
    """Speech and music through a small loudspeaker in the next room."""
    n = int(seconds * RATE)
    x = speech(rng, voices, seconds) + 10 ** (rng.uniform(-25, -5) / 20) * music(rng, seconds)[:n]
    x = band(x, rng.uniform(120, 300), rng.uniform(3000, 7000))
    return room(rng, x, wet=rng.uniform(0.3, 0.7))


# --- music --------------------------------------------------------------------------------------

def _note(rng, f0, dur, kind):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    harmonics = {"piano": [1, .5, .3, .2, .1, .05], "organ": [1, .8, .6, .4, .3, .2, .1],
                 "strings": [1, .7, .5, .4, .3, .25, .2, .15], "pluck": [1, .6, .4, .2],
                 "flute": [1, .2, .05], "brass": [1, .9, .8, .7, .5, .4, .3, .2]}[kind]
    vib = 1 + (0.004 * np.sin(2 * np.pi * 5.5 * t) if kind in ("strings", "flute") else 0)
    phase = 2 * np.pi * f0 * np.cumsum(vib) / RATE
    x = sum(a * np.sin(k * phase) for k, a in enumerate(harmonics, start=1) if k * f0 < 7500)
    if kind in ("piano", "pluck"):
        env = np.exp(-t * rng.uniform(2, 6))
    else:
        env = np.minimum(1, t / 0.05) * np.minimum(1, (dur - t) / 0.1).clip(0)
    return x * env


def _drums(rng, seconds, bpm):
    n = int(seconds * RATE)
    out = np.zeros(n)
    beat = 60.0 / bpm
    t = 0.0
    k = 0
    while t < seconds:
        i = int(t * RATE)
        m = min(n - i, int(0.3 * RATE))
        tt = np.arange(m) / RATE
        if k % 4 in (0, 2):  # kick: falling sine thump
            out[i:i + m] += np.sin(2 * np.pi * (50 + 80 * np.exp(-tt * 30)) * tt) * np.exp(-tt * 12)
        else:  # snare: noise burst
            out[i:i + m] += 0.6 * rng.standard_normal(m) * np.exp(-tt * 25)
        h = int((t + beat / 2) * RATE)  # hi-hat between beats
        if h < n:
            mh = min(n - h, int(0.05 * RATE))
            out[h:h + mh] += 0.2 * highpass(rng.standard_normal(mh), 6000, 2) * np.exp(-np.arange(mh) / RATE * 80)
        t += beat
        k += 1
    return out


def music(rng, seconds):
    """Chords, a melody and sometimes a bass line and drums, in a random key and tempo."""
    n = int(seconds * RATE)
    bpm = rng.uniform(60, 150)
    beat = 60.0 / bpm
    root = 110 * 2 ** (rng.integers(0, 12) / 12.0)
    scale = np.array([0, 2, 4, 5, 7, 9, 11, 12, 14, 16])
    kinds = ["piano", "organ", "strings", "pluck", "flute", "brass"]
    chord_kind, melody_kind = kinds[int(rng.integers(6))], kinds[int(rng.integers(6))]
    out = np.zeros(n + RATE * 4)

    def place(at, note):
        i = int(at * RATE)
        m = max(0, min(len(note), len(out) - i))
        out[i:i + m] += note[:m]

    t = 0.0
    while t < seconds:
        degree = int(rng.choice([0, 3, 4, 5]))
        dur = beat * int(rng.choice([2, 4]))
        if rng.random() < 0.8:
            for step in (0, 2, 4):
                f = root * 2 ** (scale[(degree + step) % 7] / 12.0)
                place(t, _note(rng, f, dur, chord_kind) * 0.3)
        if rng.random() < 0.5:
            place(t, _note(rng, root / 2 * 2 ** (scale[degree] / 12.0), dur, "pluck") * 0.5)
        tm = t
        while tm < t + dur:
            d = beat * float(rng.choice([0.5, 1, 1, 2]))
            f = 2 * root * 2 ** (scale[int(rng.integers(len(scale)))] / 12.0)
            place(tm, _note(rng, f, d, melody_kind) * 0.4)
            tm += d
        t += dur
    x = out[:n]
    if rng.random() < 0.5:
        x = x + 10 ** (rng.uniform(-12, 0) / 20) * _drums(rng, seconds, bpm) * np.std(x)
    return room(rng, x)


# --- steady and environmental noise -------------------------------------------------------------

def fan(rng, seconds):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    x = coloured_noise(rng, n, rng.uniform(0.5, 2.0))
    mains = rng.choice([50.0, 60.0])
    hum = sum(rng.uniform(0, 0.3) / k * np.sin(2 * np.pi * mains * k * t + rng.uniform(0, 6)) for k in (1, 2, 3, 4))
    blade = 1 + rng.uniform(0, 0.3) * np.sin(2 * np.pi * rng.uniform(8, 30) * t)
    return lowpass(x * blade + hum, rng.uniform(1500, 7000))


def rain(rng, seconds):
    n = int(seconds * RATE)
    x = highpass(coloured_noise(rng, n, rng.uniform(0, 1)), rng.uniform(200, 800)) * rng.uniform(0.2, 1)
    drops = np.zeros(n)
    count = int(seconds * rng.uniform(20, 400))
    for i in rng.integers(0, n - 400, size=count):
        m = int(rng.integers(60, 400))
        drops[i:i + m] += rng.uniform(0.2, 3) * rng.standard_normal(m) * np.exp(-np.arange(m) / (m / 5))
    y = x + highpass(drops, rng.uniform(500, 2000))
    if rng.random() < 0.3:  # distant thunder
        y += 3 * lowpass(coloured_noise(rng, n, 2), 200) * np.exp(-((np.arange(n) / RATE - rng.uniform(0, seconds)) / 2) ** 2)
    return y


def traffic(rng, seconds):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    base = lowpass(coloured_noise(rng, n, 1.5), rng.uniform(400, 2000))
    swell = 0.3 + np.zeros(n)
    for _ in range(int(rng.integers(1, 5))):
        swell += rng.uniform(0.5, 3) * np.exp(-((t - rng.uniform(-2, seconds + 2)) / rng.uniform(1.5, 5)) ** 2)
    engine = np.sin(2 * np.pi * np.cumsum(rng.uniform(30, 90) * (1 + 0.2 * np.sin(2 * np.pi * 0.1 * t))) / RATE)
    return (base + rng.uniform(0, 0.5) * lowpass(engine * rng.standard_normal(n), 300)) * swell


def household(rng, seconds):
    """Knocks, footsteps, clinking dishes, a door, over a quiet room."""
    n = int(seconds * RATE)
    x = 0.02 * coloured_noise(rng, n, 1)
    for _ in range(int(seconds * rng.uniform(0.5, 4))):
        i = int(rng.integers(0, n - RATE))
        m = int(rng.uniform(0.05, 0.6) * RATE)
        tt = np.arange(m) / RATE
        kind = rng.integers(3)
        if kind == 0:  # knock or footstep: low damped thump
            ev = np.sin(2 * np.pi * rng.uniform(60, 250) * tt) * np.exp(-tt * rng.uniform(15, 60))
        elif kind == 1:  # clink: high damped partials
            ev = sum(np.sin(2 * np.pi * rng.uniform(1500, 6000) * tt) for _ in range(3)) * np.exp(-tt * rng.uniform(10, 40))
        else:  # rustle or door: filtered noise burst
            ev = band(rng.standard_normal(m), rng.uniform(100, 500), rng.uniform(1500, 6000)) * np.hanning(m)
        x[i:i + m] += rng.uniform(0.2, 1.0) * ev
    return room(rng, x)


def quiet_breathing(rng, seconds):
    """Normal breathing near the bed: soft airy noise every three to five seconds, no snore."""
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    period = rng.uniform(3, 5)
    phase = (t / period + rng.uniform()) % 1.0
    env = np.where(phase < 0.4, np.sin(np.pi * phase / 0.4), 0) + 0.6 * np.where(
        (phase > 0.45) & (phase < 0.9), np.sin(np.pi * (phase - 0.45) / 0.45), 0)
    air = band(rng.standard_normal(n), rng.uniform(300, 800), rng.uniform(2500, 6000))
    return air * env ** 2 + 0.05 * coloured_noise(rng, n, 1.5)


def _formants(x, rng, centres):
    """x through a vocal tract: parallel resonances at the given centre ranges (Hz)."""
    y = np.zeros_like(x)
    for lo, hi, gain in centres:
        f = rng.uniform(lo, hi)
        y += gain * band(x, f / 1.15, f * 1.15, order=2)
    return y


def crying(rng, seconds):
    """A baby crying in the next room or the bed beside: cries of half a second to two and a half
    seconds, each a high voice (350-650 Hz) rising and falling, with jitter, breaking now and then into
    a shriek an octave up or into rough noise, and a short gasp between them."""
    n = int(seconds * RATE)
    x = np.zeros(n)
    i = int(rng.uniform(0, 0.5) * RATE)
    base = rng.uniform(350, 550)
    while i < n:
        m = int(rng.uniform(0.5, 2.5) * RATE)
        u = np.linspace(0, 1, m)
        f0 = base * (1 + rng.uniform(0.1, 0.35) * np.sin(np.pi * u) ** rng.uniform(0.5, 2))
        f0 *= 1 + 0.02 * lowpass(rng.standard_normal(m), 30) * 10  # jitter
        f0 *= 1 + rng.uniform(0, 0.04) * np.sin(2 * np.pi * rng.uniform(4, 9) * u * m / RATE)
        if rng.random() < 0.3:  # a shriek an octave up in the middle
            k = int(rng.uniform(0.2, 0.6) * m)
            f0[k:k + m // 4] *= 2
        phase = 2 * np.pi * np.cumsum(f0) / RATE
        tilt = rng.uniform(0.8, 1.4)
        voice = sum(np.where(h * f0 < 7500, np.sin(h * phase), 0) / h ** tilt for h in range(1, 12))  # below Nyquist
        if rng.random() < 0.3:  # rough, noisy phonation
            voice = voice * (1 + rng.uniform(0.5, 1.5) * band(rng.standard_normal(m), 30, 150))
        env = np.minimum(1, u / 0.08) * np.minimum(1, (1 - u) / 0.15) * (0.7 + 0.3 * np.sin(np.pi * u))
        # The fundamental is weak beside the harmonics that the open mouth's resonances lift.
        voice = highpass(voice, base * 1.3, order=2)
        cry = _formants(voice * env, rng, ((800, 1300, 1.0), (1700, 2800, 0.7), (3200, 4500, 0.4)))
        end = min(n, i + m)
        x[i:end] += rng.uniform(0.5, 1.0) * cry[:end - i]
        i = end
        g = int(rng.uniform(0.1, 0.4) * RATE)  # the gasp before the next cry
        if i + g < n and rng.random() < 0.7:
            gasp = band(rng.standard_normal(g), 600, 4000) * np.hanning(g)
            x[i:i + g] += rng.uniform(0.05, 0.3) * gasp
        i += g + int(rng.uniform(0, 0.6) * RATE) * (rng.random() < 0.3)
    return room(rng, x + 0.01 * coloured_noise(rng, n, 1))


GENERATORS = {
    "fan": fan, "rain": rain, "traffic": traffic, "household": household,
    "breathing": quiet_breathing, "music": music, "crying": crying,
}
# The model's class of each generated kind ("noise" for the rest).
CLASS_OF = {"speech": "speech", "tv": "speech", "music": "music", "breathing": "breathing"}


def negative(rng, kind, seconds, voices):
    if kind == "speech":
        x = room(rng, speech(rng, voices, seconds))
    elif kind == "tv":
        x = television(rng, voices, seconds)
    else:
        x = GENERATORS[kind](rng, seconds)
    # Quiet normal breathing is quiet; everything else anywhere from faint to loud.
    x = _norm(x, rng.uniform(-65, -42) if kind == "breathing" else rng.uniform(-55, -20))
    if kind in ("speech", "tv", "music") and rng.random() < 0.6:  # a fan or the room underneath
        x = x + _norm(fan(rng, seconds), 20 * np.log10(np.std(x) + 1e-12) - rng.uniform(10, 30))
    return x


KINDS = ["speech", "tv", "music", "fan", "rain", "traffic", "household", "breathing", "crying"]


def negatives(rng, per_kind, seconds, voices):
    """(name, class, samples) for per_kind clips of every kind of other sound."""
    for kind in KINDS:
        for i in range(per_kind):
            yield "%s_%d" % (kind, i), CLASS_OF.get(kind, "noise"), negative(rng, kind, seconds, voices)


# --- the app's own sleep sounds -----------------------------------------------------------------

def sleep_sound_ids(cli):
    """The app's sleep sounds, in its catalogue's order (`dormivox-cli sleep-sound --list`)."""
    out = subprocess.run([cli, "sleep-sound", "--list"], check=True, capture_output=True, text=True).stdout
    return out.split()


def sleep_sound(cli, sound_id, seed):
    """One 15-s loop of the app's sleep sound as the app plays it (`dormivox-cli sleep-sound`), at RATE."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "loop.caf")
        subprocess.run([cli, "sleep-sound", sound_id, "-o", path, "--seed", str(seed)], check=True,
                       stdout=subprocess.DEVNULL)
        raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "f32le", "-ac", "1", "-ar", str(RATE), "-"],
                             check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype=np.float32).astype(np.float64)


def sleep_sounds(cli, rng, per_sound, seconds):
    """(name, class, samples): per_sound clips of every sleep sound, heard from the phone's speaker
    beside the bed: a loop looped from a random point, faint to loud, often over the room's noise."""
    for sound_id in sleep_sound_ids(cli):
        for i in range(per_sound):
            loop = sleep_sound(cli, sound_id, int(rng.integers(1, 1 << 30)))
            n = int(seconds * RATE)
            x = np.tile(loop, n // len(loop) + 2)[int(rng.integers(len(loop))):][:n]
            x = room(rng, _norm(x, rng.uniform(-55, -25)), wet=rng.uniform(0.1, 0.4))
            if rng.random() < 0.6:
                x = in_room(rng, x, 10, 30)
            yield "sleep_%s_%d" % (sound_id, i), "noise", x


def room_noise(rng, seconds):
    """A quiet bedroom's own sound: low, smooth noise, sometimes with a faint mains hum."""
    n = int(seconds * RATE)
    x = lowpass(coloured_noise(rng, n, rng.uniform(0.8, 2.0)), rng.uniform(1500, 6000))
    if rng.random() < 0.4:
        t = np.arange(n) / RATE
        x = x / (np.std(x) + 1e-12) + rng.uniform(0.05, 0.5) * np.sin(2 * np.pi * rng.choice([50.0, 60.0]) * t)
    return x


def in_room(rng, x, snr_lo, snr_hi):
    """x over a room's noise at a random signal-to-noise ratio (dB)."""
    bed = room_noise(rng, len(x) / RATE + 0.01)[:len(x)]
    return x + _norm(bed, 20 * np.log10(np.std(x) + 1e-12) - rng.uniform(snr_lo, snr_hi))


def noisy_snoring(rng, x):
    """A snoring clip under a fan or distant traffic at a random signal-to-noise ratio."""
    n = len(x)
    bed = fan(rng, n / RATE + 0.01)[:n] if rng.random() < 0.7 else traffic(rng, n / RATE + 0.01)[:n]
    return x + _norm(bed, 20 * np.log10(np.std(x) + 1e-12) - rng.uniform(6, 25))
