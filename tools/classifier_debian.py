"""More real recordings of other sounds, taken from Debian's game data packages: flowing and
splashing water, which real-sounds/ holds only as footsteps in water (its one stream is held out),
so a stream's even gurgle was never heard as anything but snoring.

fetch() downloads the packages with `apt-get download` (no installation), unpacks the listed files
and keeps them as 16-kHz mono FLAC with a labels.csv in real-sounds/'s layout. Each file is its own
recording, except numbered variants of one sound (waterfall1, waterfall2, ...), which share a
group. They fit, or are watched at calibration; the held-out part stays exactly as it is, so its
figures stay comparable. A check against the held-out water and rain recordings found no copies
among them (no waveform correlation above what chance gives for clicks).
"""
import csv
import os
import re
import shutil
import subprocess
import tempfile

import classifier_real as cr

# package: (path under /usr/share/games, label) of each recording taken from it.
SOUNDS = {
    "redeclipse-data": [("redeclipse/data/sounds/ambience/%s.ogg" % n, "water") for n in (
        "river", "creek", "water", "cavedrip", "waterfall", "waterfall1", "waterfall2", "waterfall3",
        "waterfall_deep", "waterfall_huge", "waterfall_indoor", "waterfall_medium")]
    + [("redeclipse/data/sounds/sfx/%s.ogg" % n, "water") for n in (
        "splashin", "splashin2", "splashin3", "splashout", "splashout2", "splashout3", "underwater")],
    "supertuxkart-data": [("supertuxkart/data/sfx/%s.ogg" % n, "water") for n in (
        "river_loop", "waterfall_loop_2", "splash")],
    "flare-game": [("flare/mods/fantasycore/soundfx/environment/river_loop.ogg", "water")],
    "freecol": [("freecol/default/resources/sound/event/fountain.ogg", "water")],
    "krank": [("krank/sounds/menu/water.ogg", "water")],
    "caveexpress-data": [("caveexpress/sounds/%s.ogg" % n, "water") for n in (
        "tile-waterfall", "water-rising", "water-impact", "water-leave")],
    "supertux-data": [("supertux2/sounds/waterfall.wav", "water"), ("supertux2/sounds/splash.wav", "water")],
    "megaglest-data": [("megaglest/data/core/water_sounds/water%d.wav" % i, "water") for i in range(6)],
    "cube2-data": [("cube2/packages/sounds/yo_frankie/%s.ogg" % n, "water")
                   for n in ("amb_waterdrip_2", "watersplash2")],
}
SUBFOLDER = "debian"
LABELS = "labels.csv"


def group_of(package, path):
    """Numbered variants of one sound are one recording's group."""
    stem = os.path.splitext(os.path.basename(path))[0]
    return "%s:%s" % (package, re.sub(r"[_-]?\d+$", "", stem))


def fetch(folder):
    """The recordings under folder (kept there once fetched): folder/labels.csv and the FLAC files."""
    labels = os.path.join(folder, LABELS)
    if os.path.exists(labels):
        return folder
    os.makedirs(os.path.join(folder, SUBFOLDER), exist_ok=True)
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for package, sounds in sorted(SOUNDS.items()):
            print("fetching %s" % package, flush=True)
            got = subprocess.run(["apt-get", "download", package], cwd=tmp, capture_output=True, text=True)
            if got.returncode != 0:
                raise SystemExit("apt-get download %s failed (Debian's package archive is needed once):\n%s"
                                 % (package, got.stderr.strip()))
            deb = [f for f in os.listdir(tmp) if f.startswith(package + "_") and f.endswith(".deb")][0]
            unpacked = os.path.join(tmp, "x")
            members = ["./usr/share/games/" + path for path, _ in sounds]
            tar = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", os.path.join(tmp, deb)], stdout=subprocess.PIPE)
            os.makedirs(unpacked, exist_ok=True)
            subprocess.run(["tar", "-x", "-C", unpacked] + members, stdin=tar.stdout, check=True)
            tar.wait()
            version = deb[len(package) + 1:].rsplit("_", 1)[0]
            for path, label in sounds:
                name = "%s_%s.flac" % (package.replace("-data", ""), os.path.splitext(os.path.basename(path))[0])
                out = os.path.join(folder, SUBFOLDER, name)
                subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", os.path.join(unpacked, "usr/share/games", path),
                                "-ac", "1", "-ar", str(cr.RATE), out], check=True)
                seconds = float(subprocess.run(
                    ["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", out],
                    check=True, capture_output=True, text=True).stdout)
                rows.append({"folder": SUBFOLDER, "file": name, "label": label,
                             "fold_or_group": group_of(package, path), "duration_s": "%.3f" % seconds,
                             "source_repo": "debian:%s=%s" % (package, version),
                             "note": "/usr/share/games/" + path})
            shutil.rmtree(unpacked)
            os.remove(os.path.join(tmp, deb))
    cr.replace_with(labels, lambda t: _write_rows(t, rows))
    return folder


def _write_rows(path, rows):
    with open(path, "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0]))
        w.writeheader()
        w.writerows(rows)
