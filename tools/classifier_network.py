"""The snoring classifier's network, mirroring src/services/SnoringNetwork.cpp step by step.

A window's frames (about 186 of them, 16 ms apart) pass through four small 1-D convolutions over
time; their mean and maximum over the window join the window's summary features in one hidden layer
before the class outputs. A few such networks, fitted from different seeds, are averaged: one alone
swings by several points from seed to seed on recordings it never heard. The convolutions hear how
a sound moves within the 3 s (a snore's rise and flutter, a cough's burst, speech's syllables), which
the summary statistics alone blur; that is what carries over to recordings the network never heard.

Fitting needs PyTorch (Debian: python3-torch); running the network needs numpy alone.
"""
import numpy as np

import classifier_features as cf

CHANNELS = 32
KERNELS = (5, 5, 3, 3)  # taps of each convolution; every one but the last is followed by halving in time
HIDDEN = 64
CROP = 184  # frames fitted at once; a 3-s window at 16 ms holds 185 to 187 of them
MIXUP_ALPHA = 0.4  # the Beta distribution of the blend between two fitted windows


def frame_input(frames):
    """A window's frames as the network reads them, (FRAME_FEATURES, count): levels relative to the
    window's mean level, so that only the shape of its sound over time counts, not its loudness."""
    f = np.array(frames, dtype=np.float64)
    f[:, 0] = np.maximum(f[:, 0], cf.FLOOR_DB)
    f[:, :1 + cf.MEL_BANDS] -= f[:, 0].mean()
    return f.T


def _conv_relu(x, w, b):
    """Same-length 1-D convolution (zero padding) and ReLU. x: (in, T), w: (out, in, k)."""
    k = w.shape[2]
    pad = k // 2
    xp = np.pad(x, ((0, 0), (pad, pad)))
    t = x.shape[1]
    y = np.tile(b[:, None], (1, t))
    for j in range(k):
        y += w[:, :, j] @ xp[:, j:j + t]
    return np.maximum(y, 0.0)


def _pool(x):
    t = x.shape[1] // 2
    return np.maximum(x[:, 0:2 * t:2], x[:, 1:2 * t:2])


def member_outputs(params, inputs, bias=0.0):
    """One member's class probabilities of windows. inputs: list of (frame_input, window features);
    params: the dict of arrays fit() returns."""
    out = np.zeros((len(inputs), len(cf.CLASSES)))
    for i, (frames, feats) in enumerate(inputs):
        x = (frames - params["frame_mean"][:, None]) / params["frame_scale"][:, None]
        for layer in range(1, len(KERNELS) + 1):
            x = _conv_relu(x, params["c%dw" % layer], params["c%db" % layer])
            x = _pool(x) if layer < len(KERNELS) else x
        z = np.concatenate([x.mean(axis=1), x.max(axis=1), (feats - params["mean"]) / params["scale"]])
        h = np.maximum(0.0, params["w1"] @ z + params["b1"])
        logits = params["w2"] @ h + params["b2"]
        logits[0] += bias
        e = np.exp(logits - logits.max())
        out[i] = e / e.sum()
    return out


def outputs(members, inputs, bias=0.0):
    """Class probabilities of windows as SnoringClassifier computes them: the mean of its members'
    (networks fitted alike from different seeds, each with the snoring bias)."""
    return np.mean([member_outputs(m, inputs, bias) for m in members], axis=0)


def fit(frames, feats, labels, weight, seed, epochs=12, draws=40000, batch=128):
    """Fits the network. frames: list of frame_input arrays (at least CROP frames each); feats:
    (n, WINDOW_FEATURES); weight: each window's share of the draws. Returns the parameter dict."""
    import torch
    import torch.nn as nn
    import torch.nn.functional as F

    torch.manual_seed(seed)
    torch.set_num_threads(1)  # reproducible sums
    rng = np.random.default_rng(seed)
    stack = np.stack([f[:, -CROP:] for f in frames])
    frame_mean = stack.mean(axis=(0, 2))
    frame_scale = stack.std(axis=(0, 2)) + 1e-6
    mean, scale = feats.mean(axis=0), feats.std(axis=0) + 1e-6
    norm_feats = torch.tensor((feats - mean) / scale, dtype=torch.float32)
    norm_frames = [((f - frame_mean[:, None]) / frame_scale[:, None]).astype(np.float32) for f in frames]
    y = torch.tensor(labels)

    class Net(nn.Module):
        def __init__(self):
            super().__init__()
            c = CHANNELS
            self.convs = nn.ModuleList(nn.Conv1d(cf.FRAME_FEATURES if i == 0 else c, c, k, padding=k // 2)
                                       for i, k in enumerate(KERNELS))
            self.h = nn.Linear(2 * c + cf.WINDOW_FEATURES, HIDDEN)
            self.o = nn.Linear(HIDDEN, len(cf.CLASSES))
            self.drop = nn.Dropout(0.3)

        def forward(self, x, w):
            for i, conv in enumerate(self.convs):
                x = F.relu(conv(x))
                x = F.max_pool1d(x, 2) if i < len(self.convs) - 1 else x
            z = torch.cat([x.mean(2), x.amax(2), w], 1)
            return self.o(self.drop(F.relu(self.h(self.drop(z)))))

    net = Net()
    opt = torch.optim.AdamW(net.parameters(), 2e-3, weight_decay=1e-3)
    tilt = torch.linspace(-1.0, 1.0, cf.MEL_BANDS).view(1, cf.MEL_BANDS, 1)
    for _ in range(epochs):
        net.train()
        idx = rng.choice(len(labels), size=draws, p=weight / weight.sum())
        for first in range(0, draws, batch):
            j = idx[first:first + batch]
            # A random crop in time, a random spectral tilt (another microphone) and, for half of
            # them, a stretch of the window masked out.
            crops = []
            for i in j:
                f = norm_frames[i]
                s = int(rng.integers(0, f.shape[1] - CROP + 1))
                crop = f[:, s:s + CROP].copy()
                if rng.random() < 0.5:
                    span = int(rng.integers(5, 40))
                    m = int(rng.integers(0, CROP - span))
                    crop[:, m:m + span] = 0.0
                crops.append(crop)
            xb = torch.tensor(np.stack(crops))
            xb[:, 1:1 + cf.MEL_BANDS] += torch.tensor(rng.normal(0, 0.3, (len(j), 1, 1)), dtype=torch.float32) * tilt
            # Mixup: each window blended with another of the batch, and its label in the same share,
            # so the network learns a smooth way from one sound to another instead of memorising
            # the few snoring recordings it is fitted on.
            lam = torch.tensor(rng.beta(MIXUP_ALPHA, MIXUP_ALPHA, len(j)), dtype=torch.float32)
            lam = torch.maximum(lam, 1 - lam)
            perm = torch.tensor(rng.permutation(len(j)))
            xb = lam.view(-1, 1, 1) * xb + (1 - lam.view(-1, 1, 1)) * xb[perm]
            wj = norm_feats[j]
            wb = lam.view(-1, 1) * wj + (1 - lam.view(-1, 1)) * wj[perm]
            logits = net(xb, wb)
            loss = (lam * F.cross_entropy(logits, y[j], reduction="none")
                    + (1 - lam) * F.cross_entropy(logits, y[j][perm], reduction="none")).mean()
            opt.zero_grad()
            loss.backward()
            opt.step()
    net.eval()
    p = {k: v.detach().numpy().astype(np.float64) for k, v in net.state_dict().items()}
    convs = {"c%d%s" % (i + 1, k[0]): p["convs.%d.%s" % (i, k)]
             for i in range(len(KERNELS)) for k in ("weight", "bias")}
    return {"frame_mean": frame_mean, "frame_scale": frame_scale, "mean": mean, "scale": scale, **convs,
            "w1": p["h.weight"], "b1": p["h.bias"], "w2": p["o.weight"], "b2": p["o.bias"]}
