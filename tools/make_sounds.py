#!/usr/bin/python3
"""Generate the game's 20 sound effects into assets/sounds/.

Usage (from anywhere):
    /usr/bin/python3 tools/make_sounds.py [output_dir]

Needs numpy, plus espeak-ng and sox on PATH for the spoken effects.
Output is deterministic: fixed seeds, and every file is an 8-bit unsigned
mono PCM WAV with a plain 44-byte header and an exact sample count.
"""

import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUT = os.path.join(ROOT, "assets", "sounds")

PEAK = 0.86            # leaves headroom under full scale
SPEECH_VOICE = "en-us+m3"
TWO_PI = 2.0 * np.pi


# ----------------------------------------------------------------- helpers

def rng_for(seed):
    return np.random.default_rng(seed)


def secs(rate, s):
    return int(round(rate * s))


def phase_of(freq, rate, n):
    """Integrate a (possibly varying) frequency so sweeps stay click-free."""
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), (n,))
    return TWO_PI * np.cumsum(f) / rate


def add(dst, src, at):
    """Mix src into dst starting at sample `at`, clipped to dst's bounds."""
    at = int(at)
    if at >= len(dst):
        return dst
    if at < 0:
        src = src[-at:]
        at = 0
    m = min(len(src), len(dst) - at)
    dst[at:at + m] += src[:m]
    return dst


def attack(n, rate, a):
    """Short linear rise; avoids clicks from instant onsets."""
    t = np.arange(n) / rate
    return np.clip(t / max(a, 1.0 / rate), 0.0, 1.0)


def struck(rate, dur, partials, a=0.002):
    """Sum of exponentially decaying sines: (ratio*freq, amp, tau) triples.

    Partials at or above 45% of the rate are dropped to avoid aliasing.
    """
    n = secs(rate, dur)
    t = np.arange(n) / rate
    out = np.zeros(n)
    for f, amp, tau in partials:
        if f >= 0.45 * rate:
            continue
        out += amp * np.sin(TWO_PI * f * t) * np.exp(-t / tau)
    return out * attack(n, rate, a)


def bell(rate, f0, dur, tau=0.4, ratios=None, a=0.0015):
    if ratios is None:
        ratios = [(1.0, 1.0, 1.0), (2.0, 0.45, 0.55), (3.0, 0.22, 0.35),
                  (4.2, 0.12, 0.2), (5.4, 0.06, 0.12)]
    return struck(rate, dur, [(f0 * r, amp, tau * tt) for r, amp, tt in ratios], a)


def onepole_lp(x, cutoff, rate):
    c = np.exp(-TWO_PI * cutoff / rate)
    y = np.empty_like(x)
    s = 0.0
    for i, v in enumerate(x):
        s = (1.0 - c) * v + c * s
        y[i] = s
    return y


def onepole_hp(x, cutoff, rate):
    return x - onepole_lp(x, cutoff, rate)


def svf_bandpass(x, cutoff, rate, q=2.0):
    """State-variable band-pass; cutoff may be an array for sweeps."""
    n = len(x)
    fc = np.broadcast_to(np.asarray(cutoff, dtype=np.float64), (n,))
    f = 2.0 * np.sin(np.pi * np.minimum(fc, 0.2 * rate) / rate)
    damp = 1.0 / q
    low = band = 0.0
    y = np.empty(n)
    for i in range(n):
        high = x[i] - low - damp * band
        band += f[i] * high
        low += f[i] * band
        y[i] = band
    return y


def smooth_noise(rng, n, rate, hz):
    """Slowly wandering value in about [-1, 1], for flicker and wobble."""
    k = max(2, int(n * hz / rate) + 2)
    pts = rng.uniform(-1.0, 1.0, k)
    xs = np.linspace(0, k - 1, n)
    i = np.floor(xs).astype(int)
    i = np.minimum(i, k - 2)
    fr = xs - i
    fr = fr * fr * (3 - 2 * fr)
    return pts[i] * (1 - fr) + pts[i + 1] * fr


def fade_edges(x, rate, fin=0.002, fout=0.006):
    x = x.copy()
    a = min(len(x), max(1, secs(rate, fin)))
    b = min(len(x), max(1, secs(rate, fout)))
    x[:a] *= np.linspace(0.0, 1.0, a, endpoint=False) ** 1.0
    x[-b:] *= np.linspace(1.0, 0.0, b) ** 2
    return x


def fade_tail(x, rate, dur):
    """Longer cosine fade so ringing sounds never stop abruptly."""
    x = x.copy()
    m = min(len(x), secs(rate, dur))
    x[-m:] *= 0.5 * (1 + np.cos(np.linspace(0, np.pi, m)))
    return x


def dc_block(x, rate):
    return onepole_hp(x, 15.0, rate)


def finish(x, rate, n):
    """Fit to the exact length, remove DC, de-click and normalise."""
    y = np.zeros(n)
    y[:min(n, len(x))] = x[:n]
    y = dc_block(y, rate)
    y = fade_edges(y, rate)
    peak = np.max(np.abs(y))
    if peak > 0:
        y *= PEAK / peak
    return y


def to_u8(x):
    q = np.round(128.0 + 127.0 * np.clip(x, -1.0, 1.0))
    return np.clip(q, 0, 255).astype(np.uint8)


def write_wav(path, rate, samples_u8):
    data = samples_u8.tobytes()
    n = len(data)
    # The header is exactly 44 bytes and the data chunk is the last thing
    # in the file, so no pad byte is written even for odd lengths.
    header = struct.pack(
        "<4sI4s4sIHHIIHH4sI",
        b"RIFF", 36 + n, b"WAVE",
        b"fmt ", 16, 1, 1, rate, rate, 1, 8,
        b"data", n)
    with open(path, "wb") as fh:
        fh.write(header)
        fh.write(data)


# ----------------------------------------------------------------- speech

def render_speech(text, rate, speed, pitch, voice, amp, tmp):
    """One espeak-ng utterance at `rate`, trimmed of leading/trailing silence."""
    wav = os.path.join(tmp, "speech.wav")
    raw = os.path.join(tmp, "speech.raw")
    subprocess.run(["espeak-ng", "-w", wav, "-v", voice, "-s", str(speed),
                    "-p", str(pitch), "-a", str(amp), text],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["sox", "-D", wav, "-t", "raw", "-e", "floating-point",
                    "-b", "32", "-L", "-c", "1", "-r", str(rate), raw,
                    "vol", "0.5"],
                   check=True)
    x = np.fromfile(raw, dtype="<f4").astype(np.float64)
    x = dc_block(x, rate)
    loud = np.nonzero(np.abs(x) > 0.004 * np.max(np.abs(x)))[0]
    pad = secs(rate, 0.02)
    return x[max(0, loud[0] - pad):loud[-1] + pad]


def speak(text, rate, max_len, voice=SPEECH_VOICE, speed=150, pitch=50,
          amp=150, tmp=None, gap=0.0):
    """Render speech that fits in max_len samples.

    `text` may be a list of (words, pitch, relative speed) parts joined by
    `gap` seconds, which gives phrases like "uh-oh" their falling two-step
    tune with a short first beat.
    Speed is raised step by step until everything fits, so nothing is cut.
    """
    parts = text if isinstance(text, list) else [(text, pitch, 1.0)]
    for s in range(speed, 451, 5):
        pieces = []
        for i, (words, p, rel) in enumerate(parts):
            if i:
                pieces.append(np.zeros(secs(rate, gap)))
            pieces.append(render_speech(words, rate, int(round(s * rel)), p,
                                        voice, amp, tmp))
        x = np.concatenate(pieces)
        if len(x) <= max_len:
            label = " / ".join(w for w, _, _ in parts)
            print("    %r at speed %d: %.3f s" % (label, s, len(x) / rate))
            x = x / np.max(np.abs(x))
            # Gentle saturation lifts speech loudness towards the synth sounds.
            x = np.tanh(1.8 * x) / np.tanh(1.8)
            return fade_edges(x, rate, 0.004, 0.01)
    raise RuntimeError("cannot fit %r into %d samples" % (text, max_len))


# ----------------------------------------------------------------- effects

def fx_startup(rate, n, ctx):
    out = np.zeros(n)
    notes = [523.25, 659.26, 783.99, 1046.50]
    step = 0.13
    for i, f in enumerate(notes):
        last = i == len(notes) - 1
        tone = bell(rate, f, 1.8, tau=0.7 if last else 0.35)
        add(out, tone * (1.0 if last else 0.75), secs(rate, i * step))
    # A soft major chord under the last note makes it a small fanfare.
    chord_at = secs(rate, 3 * step)
    for f in notes[:3]:
        add(out, 0.3 * bell(rate, f * 2.0, 1.5, tau=0.5), chord_at)
    t = np.arange(n) / rate
    out *= 1.0 + 0.08 * np.sin(TWO_PI * 5.5 * t) * (t > 3 * step)
    return fade_tail(out, rate, 0.25)


def fx_softpop(rate, n, ctx):
    rng = rng_for(2)
    m = secs(rate, 0.2)
    t = np.arange(m) / rate
    f = 170.0 + 650.0 * np.exp(-t / 0.010)
    body = np.sin(phase_of(f, rate, m)) * np.exp(-t / 0.032)
    puff = onepole_lp(rng.standard_normal(m), 1500.0, rate) * np.exp(-t / 0.004)
    x = (body + 0.25 * puff) * attack(m, rate, 0.0015)
    return onepole_lp(x, 2500.0, rate)


def fx_error(rate, n, ctx):
    t = np.arange(n) / rate
    env = attack(n, rate, 0.004) * np.clip((0.19 - t) / 0.05, 0.0, 1.0)
    buzz = np.zeros(n)
    # Two slightly detuned square waves beat against each other: rough "no".
    for base in (110.0, 116.5):
        f = base * (1.0 - 0.12 * t / 0.2)
        ph = phase_of(f, rate, n)
        for k in range(1, 30, 2):
            if base * k < 3000:
                buzz += np.sin(k * ph) / k
    buzz = onepole_lp(buzz, 1400.0, rate)
    bonk_f = 95.0 + 200.0 * np.exp(-t / 0.02)
    bonk = np.sin(phase_of(bonk_f, rate, n)) * np.exp(-t / 0.05)
    bonk *= attack(n, rate, 0.001)
    return 0.55 * buzz / np.max(np.abs(buzz)) * env + 0.8 * bonk


def fx_lightbulb(rate, n, ctx):
    rng = rng_for(4)
    out = np.zeros(n)
    m = secs(rate, 0.006)
    t = np.arange(m) / rate
    click = onepole_hp(rng.standard_normal(m), 2500.0, rate) * np.exp(-t / 0.0012)
    add(out, 0.6 * click, 0)
    thump = struck(rate, 0.03, [(420.0, 0.35, 0.006)], a=0.0005)
    add(out, thump, 0)
    tink = struck(rate, 0.27, [(3150.0, 1.0, 0.055), (4930.0, 0.45, 0.035),
                               (7260.0, 0.22, 0.02), (1575.0, 0.25, 0.07)],
                  a=0.0008)
    add(out, tink, secs(rate, 0.01))
    return out


def crackles(rng, rate, n, per_sec, level_env=None):
    """Random short resonant snaps, like burning wood."""
    out = np.zeros(n)
    count = rng.poisson(per_sec * n / rate)
    for _ in range(count):
        at = int(rng.integers(0, n))
        dur = rng.uniform(0.002, 0.012)
        m = secs(rate, dur)
        t = np.arange(m) / rate
        f = rng.uniform(1200.0, 5500.0)
        amp = rng.pareto(2.5) * 0.4 + 0.1
        snap = (np.sin(TWO_PI * f * t + rng.uniform(0, TWO_PI)) * 0.6
                + rng.standard_normal(m) * 0.5) * np.exp(-t / (dur / 4))
        if level_env is not None:
            amp *= level_env[at]
        add(out, min(amp, 1.5) * snap, at)
    return out


def fire_bed(rng, rate, n):
    """Low roar plus airy hiss, both flickering slowly."""
    roar = onepole_lp(onepole_lp(rng.standard_normal(n), 350.0, rate), 350.0, rate)
    roar /= np.max(np.abs(roar))
    roar *= 0.6 + 0.4 * smooth_noise(rng, n, rate, 4.0)
    hiss = onepole_lp(onepole_hp(rng.standard_normal(n), 2500.0, rate), 7000.0, rate)
    hiss /= np.max(np.abs(hiss))
    hiss *= 0.5 + 0.5 * smooth_noise(rng, n, rate, 6.0)
    return 0.55 * roar + 0.12 * hiss


def brass_note(rate, f0, dur, vib=0.0, droop=0.0):
    """Muted-trombone note whose brightness opens and closes ("wah")."""
    m = secs(rate, dur)
    t = np.arange(m) / rate
    scoop = 1.0 - 0.03 * np.exp(-t / 0.04)
    vib_depth = vib * np.clip((t - 0.25) / 0.5, 0.0, 1.0)
    f = f0 * scoop * (1.0 + vib_depth * np.sin(TWO_PI * 5.0 * t))
    f *= 1.0 - droop * np.clip((t - dur * 0.6) / (dur * 0.4), 0.0, 1.0) ** 2
    ph = phase_of(f, rate, m)
    u = t / dur
    if dur < 1.0:
        wah = np.sin(np.pi * np.clip(u * 1.6, 0.0, 1.0)) ** 0.7
    else:
        # The long last note opens once and slowly closes, like a sigh.
        wah = np.clip(t / 0.15, 0, 1) * (1.0 - 0.6 * np.clip((t - 0.2) / (dur - 0.2), 0, 1))
    bright = 0.25 + 0.55 * wah
    out = np.zeros(m)
    for k in range(1, 25):
        if f0 * k > 0.4 * rate:
            break
        out += np.sin(k * ph) * bright ** (k - 1) / k
    env = attack(m, rate, 0.03) * np.clip((dur - t) / 0.06, 0.0, 1.0)
    return out * env * (0.6 + 0.4 * wah)


def fx_death(rate, n, ctx):
    rng = rng_for(5)
    out = np.zeros(n)
    notes = [233.08, 220.00, 207.65]
    gap = 0.42
    for i, f in enumerate(notes):
        add(out, brass_note(rate, f, 0.38), secs(rate, i * gap))
    last_at = 3 * gap
    add(out, 1.1 * brass_note(rate, 196.0, 1.15, vib=0.018, droop=0.08),
        secs(rate, last_at))
    out /= np.max(np.abs(out))
    # The life burns away under the last note.
    t = np.arange(n) / rate
    burn = np.clip((t - last_at) / 0.5, 0.0, 1.0) * np.clip((n / rate - t) / 0.4, 0.0, 1.0)
    fire = crackles(rng, rate, n, 45.0, burn) + 0.5 * fire_bed(rng, rate, n) * burn
    out += 0.45 * fire
    return out


def fx_purchase(rate, n, ctx):
    rng = rng_for(6)
    out = np.zeros(n)
    # "Ka": the drawer mechanism clunks.
    m = secs(rate, 0.05)
    t = np.arange(m) / rate
    clunk = svf_bandpass(rng.standard_normal(m), 900.0, rate, 3.0) * np.exp(-t / 0.012)
    add(out, 0.7 * clunk / np.max(np.abs(clunk)), 0)
    add(out, struck(rate, 0.08, [(130.0, 0.6, 0.02), (260.0, 0.3, 0.015)], 0.001), 0)
    m = secs(rate, 0.09)
    t = np.arange(m) / rate
    rattle = svf_bandpass(rng.standard_normal(m), 2200.0, rate, 4.0)
    rattle *= (0.5 + 0.5 * np.sign(np.sin(TWO_PI * 70.0 * t))) * np.exp(-t / 0.04)
    add(out, 0.25 * rattle / np.max(np.abs(rattle)), secs(rate, 0.03))
    # "Ching": two close bells give the shimmering register bell.
    ching_at = secs(rate, 0.11)
    ratios = [(1.0, 1.0, 1.0), (2.0, 0.5, 0.6), (2.76, 0.4, 0.45),
              (4.07, 0.2, 0.3), (5.4, 0.12, 0.2)]
    add(out, bell(rate, 1975.5, 1.1, 0.45, ratios), ching_at)
    add(out, 0.7 * bell(rate, 1981.0, 1.1, 0.4, ratios), ching_at + secs(rate, 0.004))
    # A few coins jingle in the drawer.
    for _ in range(6):
        at = ching_at + secs(rate, rng.uniform(0.02, 0.35))
        f = rng.uniform(3200.0, 5200.0)
        add(out, 0.15 * struck(rate, 0.12, [(f, 1.0, 0.025), (f * 1.52, 0.5, 0.015)], 0.0005), at)
    return fade_tail(out, rate, 0.3)


def tick(rng, rate, parts, noise_hp):
    m = secs(rate, 0.05)
    t = np.arange(m) / rate
    snap = onepole_hp(rng.standard_normal(m), noise_hp, rate) * np.exp(-t / 0.0015)
    return struck(rate, 0.05, parts, 0.0004) + 0.5 * snap


def fx_tictoc(rate, n, ctx):
    rng = rng_for(7)
    out = np.zeros(n)
    add(out, tick(rng, rate, [(2900.0, 1.0, 0.007), (4350.0, 0.5, 0.004)], 3000.0),
        secs(rate, 0.004))
    add(out, tick(rng, rate, [(1650.0, 1.0, 0.009), (930.0, 0.6, 0.012)], 1500.0),
        secs(rate, 0.13))
    return out


def fx_whistle(rate, n, ctx):
    rng = rng_for(8)
    t = np.arange(n) / rate
    end = n / rate - 0.03
    # The pea inside the whistle rattles, wobbling both pitch and level.
    pea_rate = 38.0 + 4.0 * smooth_noise(rng, n, rate, 3.0)
    pea = np.sin(phase_of(pea_rate, rate, n))
    f = 2950.0 - 350.0 * np.exp(-t / 0.025) + 70.0 * pea
    ph = phase_of(f, rate, n)
    tone = np.sin(ph) + 0.12 * np.sin(2 * ph)
    tone *= 1.0 - 0.35 * (0.5 + 0.5 * pea)
    breath = svf_bandpass(rng.standard_normal(n), 2950.0, rate, 3.0)
    breath /= np.max(np.abs(breath))
    env = attack(n, rate, 0.03) * np.clip((end - t) / 0.08, 0.0, 1.0)
    return (tone + 0.25 * breath) * env


def fx_whoopie(rate, n, ctx):
    rng = rng_for(9)
    t = np.arange(n) / rate
    # "Whoo" slides up, a short breath dip, then "pee!" slides up high.
    split = 0.46
    u1 = np.clip(t / split, 0, 1)
    u2 = np.clip((t - split) / 0.45, 0, 1)
    f_whoo = 420.0 + 330.0 * (1 - (1 - u1) ** 2)
    f_pee = 850.0 + 1150.0 * (1 - (1 - u2) ** 2.5)
    f = np.where(t < split, f_whoo, f_pee)
    vib = 0.02 * np.clip((t - split - 0.25) / 0.2, 0, 1) * np.sin(TWO_PI * 6.5 * t)
    ph = phase_of(f * (1 + vib), rate, n)
    tone = np.sin(ph) + 0.18 * np.sin(2 * ph) + 0.05 * np.sin(3 * ph)
    a1 = np.clip(t / 0.05, 0, 1) * np.clip((split - 0.02 - t) / 0.05, 0, 1)
    a2 = np.clip((t - split - 0.02) / 0.03, 0, 1) * np.clip((1.1 - t) / 0.12, 0, 1)
    env = 0.8 * a1 + a2
    breath = onepole_lp(onepole_hp(rng.standard_normal(n), 1000.0, rate), 6000.0, rate)
    breath /= np.max(np.abs(breath))
    return (tone + 0.08 * breath) * env


def fx_burning(rate, n, ctx):
    rng = rng_for(10)
    t = np.arange(n) / rate
    bed = fire_bed(rng, rate, n)
    snaps = crackles(rng, rate, n, 55.0)
    out = 1.3 * bed + 0.8 * snaps
    # Soft limiting keeps rare loud snaps from making the fire itself faint.
    out = np.tanh(1.6 * out / np.max(np.abs(out)))
    env = np.clip(t / 0.3, 0, 1) * np.clip((n / rate - t) / 0.4, 0, 1)
    return out * env


def fx_pop(rate, n, ctx):
    rng = rng_for(11)
    m = secs(rate, 0.09)
    t = np.arange(m) / rate
    f = 380.0 + 1100.0 * np.exp(-t / 0.006)
    body = np.sin(phase_of(f, rate, m)) * np.exp(-t / 0.018)
    click = onepole_hp(rng.standard_normal(m), 3000.0, rate) * np.exp(-t / 0.0008)
    return (body + 0.35 * click) * attack(m, rate, 0.0005)


def ring_burst(rng, rate, dur):
    """Clapper hammers two bells ~20 times a second, like an old telephone."""
    tail = 0.3
    m = secs(rate, dur + tail)
    t = np.arange(m) / rate
    bells = [(1180.0, [1.0, 2.31, 3.87]), (1405.0, [1.0, 2.27, 3.74])]
    strikes = np.arange(0.0, dur, 1.0 / 40.0)
    out = np.zeros(m)
    for b, (f0, ratios) in enumerate(bells):
        env = np.zeros(m)
        for s in strikes[b::2]:
            k = secs(rate, s)
            hit = rng.uniform(0.8, 1.0)
            env[k:] += hit * np.exp(-(t[k:] - s) / 0.05)
        for r, amp in zip(ratios, (1.0, 0.4, 0.2)):
            out += amp * np.sin(TWO_PI * f0 * r * t) * env
    return out * attack(m, rate, 0.002)


def fx_ring(rate, n, ctx):
    rng = rng_for(12)
    out = np.zeros(n)
    add(out, ring_burst(rng, rate, 0.5), secs(rate, 0.01))
    add(out, ring_burst(rng, rate, 0.5), secs(rate, 0.78))
    return fade_tail(out, rate, 0.06)


def place_speech(out, speech, rate, at, level=1.0):
    add(out, level * speech, secs(rate, at))
    return out


def fx_connection(rate, n, ctx):
    out = np.zeros(n)
    ratios = [(1.0, 1.0, 1.0), (2.0, 0.3, 0.5), (3.0, 0.1, 0.3)]
    add(out, 0.35 * bell(rate, 783.99, 0.4, 0.12, ratios), 0)
    add(out, 0.35 * bell(rate, 1174.66, 0.5, 0.15, ratios), secs(rate, 0.09))
    start = 0.24
    # Room is kept after the word for the chime's closing high note.
    speech = speak("Connection!", rate, n - secs(rate, start + 0.45), speed=140,
                   pitch=60, tmp=ctx["tmp"])
    place_speech(out, speech, rate, start)
    add(out, 0.4 * bell(rate, 1567.98, 0.6, 0.15, ratios),
        secs(rate, start) + len(speech) + secs(rate, 0.03))
    return fade_tail(out, rate, 0.1)


def fx_urconnected(rate, n, ctx):
    out = np.zeros(n)
    speech = speak("You are connected", rate, n - secs(rate, 0.07), speed=150,
                   pitch=58, tmp=ctx["tmp"])
    return place_speech(out, speech, rate, 0.03)


def fx_notconnected(rate, n, ctx):
    out = np.zeros(n)
    speech = speak("Not connected", rate, n - secs(rate, 0.07), speed=120,
                   pitch=28, tmp=ctx["tmp"])
    return place_speech(out, speech, rate, 0.03)


def fx_highscores(rate, n, ctx):
    rng = rng_for(16)
    out = np.zeros(n)
    m = secs(rate, 0.3)
    t = np.arange(m) / rate
    # An eraser-like swoosh sweeping down before the announcement.
    sweep = 3800.0 * np.exp(-t / 0.12) + 500.0
    sw = svf_bandpass(rng.standard_normal(m), sweep, rate, 2.5)
    sw *= np.sin(np.pi * t / (m / rate)) ** 1.5
    add(out, 0.35 * sw / np.max(np.abs(sw)), 0)
    start = 0.22
    speech = speak("High scores cleared", rate, n - secs(rate, start + 0.04),
                   speed=150, pitch=55, tmp=ctx["tmp"])
    return place_speech(out, speech, rate, start)


def fx_uhoh(rate, n, ctx):
    out = np.zeros(n)
    speech = speak([("Uh", 72, 1.6), ("oh", 38, 1.0)], rate, n - secs(rate, 0.06),
                   speed=120, gap=0.03, tmp=ctx["tmp"])
    return place_speech(out, speech, rate, 0.02)


def fx_ding(rate, n, ctx):
    rng = rng_for(18)
    f0 = 1318.5
    ratios = [(1.0, 1.0, 0.32), (1.0025, 0.6, 0.3), (2.0, 0.35, 0.18),
              (2.76, 0.25, 0.12), (5.4, 0.1, 0.05)]
    out = struck(rate, n / rate, [(f0 * r, a, tau) for r, a, tau in ratios], 0.001)
    m = secs(rate, 0.004)
    t = np.arange(m) / rate
    add(out, 0.3 * onepole_hp(rng.standard_normal(m), 4000.0, rate) * np.exp(-t / 0.001), 0)
    return fade_tail(out, rate, 0.3)


def fx_revive(rate, n, ctx):
    out = np.zeros(n)
    t = np.arange(n) / rate
    scale = [523.25, 587.33, 659.26, 783.99, 880.0, 1046.5, 1174.66, 1318.51,
             1567.98, 1760.0, 2093.0]
    step = 0.038
    for i, f in enumerate(scale):
        level = 0.45 + 0.55 * i / (len(scale) - 1)
        tink = struck(rate, 0.3, [(f, 1.0, 0.09), (f * 2.0, 0.3, 0.05), (f * 3.0, 0.15, 0.03)], 0.001)
        add(out, level * tink, secs(rate, i * step))
    # A rising glissando glues the notes into one swell of "magic".
    g = 500.0 * 2.0 ** (2.0 * np.clip(t / 0.45, 0, 1))
    g *= 1.0 + 0.01 * np.sin(TWO_PI * 9.0 * t)
    gl = np.sin(phase_of(g, rate, n)) * np.sin(np.pi * np.clip(t / 0.55, 0, 1)) ** 2
    out += 0.3 * gl
    return fade_tail(out, rate, 0.12)


def fx_sparkle(rate, n, ctx):
    rng = rng_for(20)
    out = np.zeros(n)
    notes = [2093.0, 2349.3, 2637.0, 3136.0, 3520.0, 4186.0, 4698.6, 5274.0]
    times = [0.0, 0.045, 0.085, 0.14, 0.19, 0.25, 0.31, 0.36]
    for i, at in enumerate(times):
        f = notes[int(rng.integers(0, len(notes)))]
        level = 1.0 - 0.08 * i
        tw = struck(rate, 0.14, [(f, 1.0, 0.05), (f * 2.01, 0.25, 0.025)], 0.0008)
        add(out, level * tw, secs(rate, at))
    return fade_tail(out, rate, 0.08)


EFFECTS = [
    (1, "startup", 11025, 19785, fx_startup),
    (2, "softpop", 22050, 4588, fx_softpop),
    (3, "error", 22050, 4410, fx_error),
    (4, "LightBulb", 22050, 6148, fx_lightbulb),
    (5, "Death", 22050, 56762, fx_death),
    (6, "Purchase", 22050, 26462, fx_purchase),
    (7, "tictoc", 22050, 5513, fx_tictoc),
    (8, "Whistle", 22050, 20892, fx_whistle),
    (9, "Whoopie", 22050, 25287, fx_whoopie),
    (10, "Burning", 22050, 72774, fx_burning),
    (11, "Pop", 22050, 4366, fx_pop),
    (12, "Ring", 22050, 33078, fx_ring),
    (13, "Connection", 11025, 16664, fx_connection),
    (14, "URConnected", 11025, 12728, fx_urconnected),
    (15, "NotConnected", 11025, 16168, fx_notconnected),
    (16, "HighScores", 11025, 18799, fx_highscores),
    (17, "UhOh", 11025, 7568, fx_uhoh),
    (18, "Ding", 22050, 22052, fx_ding),
    (19, "Revive", 11025, 6880, fx_revive),
    (20, "Sparkle", 22050, 11025, fx_sparkle),
]


def main(argv):
    out_dir = argv[1] if len(argv) > 1 else DEFAULT_OUT
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        ctx = {"tmp": tmp}
        for num, name, rate, n, fn in EFFECTS:
            x = finish(fn(rate, n, ctx), rate, n)
            path = os.path.join(out_dir, "%02d-%s.wav" % (num, name))
            write_wav(path, rate, to_u8(x))
            print("%s  %d Hz  %d samples" % (os.path.basename(path), rate, n))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
