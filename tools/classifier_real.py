"""Real recordings of other sounds (real-sounds/ beside the snoring data): labels, split and audio.

labels.csv names each file's label and `fold_or_group` (the recording, speaker, language, dataset
fold or sample pack it shares with other files). The split is by that group, never by file: every
group of a label lies wholly on one side, and every label has groups on both sides, so each category
is both learnt and tested. Files of one group and label are joined, in file order, into streams of a
few segments, so short clips (words, footsteps) are heard as a night hears them: one after another.
"""
import csv
import hashlib
import os
import subprocess
import tempfile

import numpy as np

RATE = 16000
STREAM_SECONDS = 30.0  # joined streams are cut after this much audio

# The model's class of each recorded label ("noise" for everything without a class of its own).
CLASS_OF_LABEL = {"speech": "speech", "breathing": "breathing", "cough": "cough", "sneeze": "cough",
                  "laugh": "laughter", "music": "music", "snoring": "snoring"}

FIT, CALIBRATION, HELD_OUT = "fit", "calibration", "held out"
HELD_OUT_SHARE = 0.3     # of each label's groups (at least one)
CALIBRATION_SHARE = 0.2  # of each label's remaining groups (at least one when two or more remain)


def _rank(text):
    return int(hashlib.sha1(text.encode()).hexdigest(), 16)


def read_labels(root, folder="real-sounds"):
    with open(os.path.join(root, folder, "labels.csv"), newline="") as f:
        return list(csv.DictReader(f))


def split_groups(rows, held_out_share=HELD_OUT_SHARE):
    """{(label, group): part}. Per label, groups in the order of their name's SHA-1: the first
    held_out_share of them are held out (none when it is 0), the next CALIBRATION_SHARE of the rest
    calibrate."""
    groups = {}
    for r in rows:
        groups.setdefault(r["label"], set()).add(r["fold_or_group"])
    part = {}
    for label, names in groups.items():
        order = sorted(names, key=lambda g: _rank(label + "|" + g))
        held = max(1, int(round(held_out_share * len(order)))) if held_out_share and len(order) > 1 else 0
        rest = len(order) - held
        cal = max(1, int(round(CALIBRATION_SHARE * rest))) if rest > 1 else 0
        for i, g in enumerate(order):
            part[(label, g)] = HELD_OUT if i < held else CALIBRATION if i < held + cal else FIT
    return part


DECODED = os.path.join(os.path.expanduser("~"), ".cache", "dormivox-classifier", "decoded")


def replace_with(path, write):
    """Writes a cache file whole: write(temporary path) then a rename over path. The temporary name
    is the process's own, so tools run side by side never move one another's file away."""
    root, ext = os.path.splitext(path)
    tmp = "%s.%d.tmp%s" % (root, os.getpid(), ext)
    write(tmp)
    os.replace(tmp, path)


def decode(paths):
    """The files joined, as mono float samples at RATE, through one ffmpeg run (the recordings are
    FLAC); kept decoded on disk."""
    stamp = "|".join("%s|%d|%d" % (os.path.abspath(p), os.stat(p).st_size, os.stat(p).st_mtime_ns) for p in paths)
    cached = os.path.join(DECODED, hashlib.sha1(stamp.encode()).hexdigest() + ".npy")
    if os.path.exists(cached):
        return np.load(cached).astype(np.float64)
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as listing:
        for p in paths:
            listing.write("file '%s'\n" % os.path.abspath(p).replace("'", "'\\''"))
        listing.flush()
        raw = subprocess.run(["ffmpeg", "-v", "error", "-f", "concat", "-safe", "0", "-i", listing.name,
                              "-f", "f32le", "-ac", "1", "-ar", str(RATE), "-"], check=True, capture_output=True).stdout
    x = np.frombuffer(raw, dtype=np.float32)
    os.makedirs(DECODED, exist_ok=True)
    replace_with(cached, lambda tmp: np.save(tmp, x))
    return x.astype(np.float64)


def streams(root, parts=(FIT, CALIBRATION, HELD_OUT), folder="real-sounds", held_out_share=HELD_OUT_SHARE,
            prefix="real"):
    """(name, label, class, part, rate, samples) of joined streams of one label and group: its files
    in order, cut after STREAM_SECONDS. The recordings are root/folder/labels.csv's; the names begin
    with prefix."""
    rows = read_labels(root, folder)
    part_of = split_groups(rows, held_out_share)
    joined = {}
    for r in rows:
        key = (r["label"], r["fold_or_group"])
        if part_of[key] in parts:
            joined.setdefault(key, []).append(r)
    for (label, group), files in sorted(joined.items()):
        pieces, seconds, index = [], 0.0, 0
        for i, r in enumerate(files):
            pieces.append(os.path.join(root, folder, r["folder"], r["file"]))
            seconds += float(r["duration_s"])
            if seconds >= STREAM_SECONDS or i == len(files) - 1:
                name = "%s/%s/%s#%d" % (prefix, label, group, index)
                yield (name, label, CLASS_OF_LABEL.get(label, "noise"), part_of[(label, group)], RATE, decode(pieces))
                pieces, seconds, index = [], 0.0, index + 1
