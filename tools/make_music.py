#!/usr/bin/env python3
"""Writes the three looping background-music pieces as Standard MIDI Files.

    python3 tools/make_music.py            # writes assets/music/Selection{1,2,3}.mid
    python3 tools/make_music.py --check    # also prints a harmony/clash report

Standard library only and nothing random, so every run gives identical bytes.
Each piece ends on a resolved cadence followed closely by End of Track, so the
game can restart it without a cut-off chord.
"""

import os
import struct
import sys
from fractions import Fraction as Fr

PPQ = 480
DRUM_CH = 9

# ---------------------------------------------------------------- pitches

_PC = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def note(name):
    """'F#5' -> 78 (C4 = 60)."""
    pc, i = _PC[name[0]], 1
    while i < len(name) and name[i] in '#b':
        pc += 1 if name[i] == '#' else -1
        i += 1
    return (int(name[i:]) + 1) * 12 + pc


CHORD_TYPES = {
    '': (0, 4, 7), 'm': (0, 3, 7), '7': (0, 4, 7, 10), 'm7': (0, 3, 7, 10),
    'maj7': (0, 4, 7, 11), 'sus4': (0, 5, 7), 'add9': (0, 4, 7, 14),
    '6': (0, 4, 7, 9),
}


class Chord:
    def __init__(self, sym, start, dur):
        n = 2 if len(sym) > 1 and sym[1] in '#b' else 1
        self.sym, self.start, self.dur = sym, Fr(start), Fr(dur)
        self.root_pc = note(sym[:n] + '0') % 12
        self.ivs = CHORD_TYPES[sym[n:]]
        self.pcs = {(self.root_pc + i) % 12 for i in self.ivs}

    @property
    def end(self):
        return self.start + self.dur

    def root(self, lo):
        """Root pitch in [lo, lo + 12)."""
        return lo + (self.root_pc - lo) % 12

    def third(self):
        return self.ivs[1]

    def fifth(self):
        return self.ivs[2]

    def upper(self):
        """Interval above the fifth used for arpeggios: 7th, 6th, 9th or octave."""
        return self.ivs[3] if len(self.ivs) > 3 else 12

    def window(self, lo):
        """Close voicing, one note per pitch class inside [lo, lo + 12).
        A root sitting a semitone above its major 7th is dropped (the bass has it)
        so pads never grind."""
        ps = sorted({lo + (pc - lo) % 12 for pc in self.pcs})
        for a, b in zip(ps, ps[1:]):
            if b - a == 1 and b % 12 == self.root_pc:
                ps.remove(b)
                break
        return ps


def prog(start, text, bar=4):
    """'F Dm Gm7:2 C7:2' -> chords laid end to end from start (beats)."""
    out, t = [], Fr(start)
    for tok in text.split():
        sym, _, d = tok.partition(':')
        d = Fr(d) if d else Fr(bar)
        out.append(Chord(sym, t, d))
        t += d
    return out


def melody(start, text, bar=4):
    """'C5:.5 F5:.5 r:1 |' -> [(start, dur, pitch)]; bar lines are checked."""
    out, t, bar_start = [], Fr(start), Fr(start)
    for tok in text.split():
        if tok == '|':
            assert t - bar_start == bar, 'bar of %s beats near %s' % (t - bar_start, out[-1:])
            bar_start = t
            continue
        name, d = tok.split(':')
        d = Fr(d)
        if name != 'r':
            out.append((t, d, note(name)))
        t += d
    assert t == bar_start, 'unterminated bar'
    return out


def chord_at(chords, t):
    for c in chords:
        if c.start <= t < c.end:
            return c
    raise ValueError('no chord at beat %s' % t)


def accent(t, bar=4):
    b = Fr(t) % bar
    if b == 0:
        return 8
    if b == bar // 2:
        return 4
    if b.denominator == 1:
        return 0
    return -6


# ---------------------------------------------------------------- song model

class Track:
    def __init__(self, name, channel, program, volume, pan=64, reverb=40,
                 chorus=0, melody=False):
        self.name, self.channel, self.program = name, channel, program
        self.volume, self.pan, self.reverb, self.chorus = volume, pan, reverb, chorus
        self.melody = melody
        self.notes = []

    def add(self, start, dur, pitch, vel):
        vel = max(1, min(127, int(round(vel))))
        self.notes.append((Fr(start), Fr(dur), int(pitch), vel))


class Song:
    def __init__(self, filename, title, bpm, key_sf, bar=4):
        self.filename, self.title, self.bpm, self.key_sf, self.bar = filename, title, bpm, key_sf, bar
        self.tracks, self.chords = [], []

    def track(self, *a, **kw):
        t = Track(*a, **kw)
        self.tracks.append(t)
        return t

    def end_beat(self):
        last = max(s + d for t in self.tracks for (s, d, _, _) in t.notes)
        return last + Fr(1, 2)

    def to_bytes(self):
        end = ticks(self.end_beat())
        chunks = [self._conductor(end)] + [self._track_chunk(t, end) for t in self.tracks]
        head = b'MThd' + struct.pack('>IHHH', 6, 1, len(chunks), PPQ)
        return head + b''.join(chunks)

    def _conductor(self, end):
        usec = int(round(60000000 / self.bpm))
        ev = [
            (0, 0, meta(0x03, self.title.encode('ascii'))),
            (0, 0, meta(0x01, b"Quorrin' Zibbo background music")),
            (0, 0, meta(0x58, bytes([self.bar, 2, 24, 8]))),
            (0, 0, meta(0x59, struct.pack('>bB', self.key_sf, 0))),
            (0, 0, meta(0x51, usec.to_bytes(3, 'big'))),
        ]
        return chunk(ev, end)

    def _track_chunk(self, t, end):
        ch = t.channel
        ev = [(0, 0, meta(0x03, t.name.encode('ascii')))]
        setup = [(121, 0), (0, 0), (32, 0)] if ch != DRUM_CH else [(121, 0)]
        for cc, val in setup:
            ev.append((0, 0, bytes([0xB0 | ch, cc, val])))
        ev.append((0, 0, bytes([0xC0 | ch, t.program])))
        for cc, val in ((7, t.volume), (10, t.pan), (11, 127), (91, t.reverb), (93, t.chorus)):
            ev.append((0, 0, bytes([0xB0 | ch, cc, val])))
        # Same pitch on one channel: a repeat must not be swallowed by the
        # previous note's late note-off, so clip the earlier note.
        by_pitch = {}
        for s, d, p, v in sorted(t.notes):
            by_pitch.setdefault(p, []).append([ticks(s), ticks(s + d), v])
        for p, ns in by_pitch.items():
            kept = []
            for n in ns:
                if kept and kept[-1][0] == n[0]:
                    kept[-1][2] = max(kept[-1][2], n[2])
                    continue
                if kept and kept[-1][1] > n[0]:
                    kept[-1][1] = n[0]
                kept.append(n)
            for on, off, v in kept:
                off = max(off, on + 1)
                ev.append((on, 2, bytes([0x90 | ch, p, v])))
                ev.append((off, 1, bytes([0x80 | ch, p, 64])))
        return chunk(ev, end)


def ticks(beats):
    return int(round(Fr(beats) * PPQ))


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    return bytes(reversed(out))


def meta(kind, data):
    return bytes([0xFF, kind]) + vlq(len(data)) + data


def chunk(events, end):
    # Setup first (in the order given), then note-offs before note-ons at the same tick.
    events.sort(key=lambda e: (e[0], e[1]))
    data, last = bytearray(), 0
    for tick, _, msg in events:
        data += vlq(tick - last) + msg
        last = tick
    data += vlq(max(0, end - last)) + meta(0x2F, b'')
    return b'MTrk' + struct.pack('>I', len(data)) + bytes(data)


# ---------------------------------------------------------------- shared helpers

def play(track, notes, vel, art=Fr(9, 10), bar=4):
    """Melody with beat accents; short notes detached, long ones nearly legato."""
    for s, d, p in notes:
        dd = d * art if d <= 1 else d - Fr(1, 8)
        track.add(s, dd, p, vel + accent(s, bar))


def pad(track, chords, lo, vel):
    for c in chords:
        for p in c.window(lo):
            track.add(c.start, c.dur - Fr(1, 16), p, vel)


def broken(track, chords, lo, vel, pattern=(0, 1, 2, 3, 2, 1, 2, 3), step=Fr(1, 2), ring=Fr(1, 2)):
    for c in chords:
        notes = c.window(lo)
        if len(notes) < 4:
            notes.append(notes[0] + 12)
        t, i = c.start, 0
        while t < c.end:
            track.add(t, min(ring, c.end - t), notes[pattern[i % len(pattern)]], vel + accent(t) // 2)
            t += step
            i += 1


def arp_notes(c, lo):
    """Root, fifth, 7th/6th/9th/octave, then third and fifth an octave up."""
    r = c.root(lo)
    return [r, r + c.fifth(), r + c.upper(), r + 12 + c.third(), r + 12 + c.fifth()]


def bass(track, chords, lo, vel, pat4, pat2=None):
    """pat entries: (beat, which, dur) with which in 'R', '5', 'O' (octave)."""
    for c in chords:
        r = c.root(lo)
        pick = {'R': r, '5': r + c.fifth(), 'O': r + 12}
        pat = pat4 if c.dur >= 4 or pat2 is None else pat2
        for b, w, d in pat:
            b, d = Fr(b), Fr(d)
            if b < c.dur:
                track.add(c.start + b, min(d, c.dur - b), pick[w], vel + accent(c.start + b))


def drums(track, start, hits, vel_scale=1.0):
    """hits: (beat, gm_note, velocity)."""
    for b, n, v in hits:
        track.add(Fr(start) + Fr(b), Fr(1, 8), n, v * vel_scale)


def eighths(n, on_beat, off_beat):
    return [(Fr(i, 2), n, on_beat if i % 2 == 0 else off_beat) for i in range(8)]


KICK, STICK, SNARE, CLHAT, PEDHAT, CRASH, RIDE = 36, 37, 38, 42, 44, 49, 51
LTOM, LMTOM, HMTOM, SHAKER, TAMB = 45, 47, 48, 70, 54


# ---------------------------------------------------------------- Selection 1
# Playful, bouncy marimba tune in F major.

S1_A1 = '''
C5:.5 F5:.5 A5:1 G5:.5 F5:.5 A5:1 |
D5:.5 F5:.5 A5:1 F5:.5 E5:.5 D5:1 |
F5:.5 Bb5:.5 D6:1 C6:.5 Bb5:.5 F5:1 |
E5:.5 G5:.5 C6:1 Bb5:.5 G5:.5 E5:1 |
C6:1 A5:.5 F5:.5 A5:1 C6:1 |
D6:1.5 C6:.5 A5:1 F5:1 |
Bb5:.5 A5:.5 G5:.5 A5:.5 Bb5:1 D6:1 |
C6:1 Bb5:.5 G5:.5 E5:1 r:1 |
'''
S1_A2 = '''
C5:.5 F5:.5 A5:1 G5:.5 F5:.5 A5:1 |
D5:.5 F5:.5 A5:1 F5:.5 E5:.5 D5:1 |
F5:.5 Bb5:.5 D6:1 C6:.5 Bb5:.5 F5:1 |
E5:.5 G5:.5 C6:1 D6:.5 E6:.5 C6:1 |
C6:1 A5:.5 E5:.5 A5:1 C6:1 |
D6:1 F6:.5 E6:.5 D6:1 A5:1 |
Bb5:.5 A5:.5 G5:1 Bb5:.5 G5:.5 E5:1 |
F5:2 r:2 |
'''
S1_B = '''
D5:1.5 F5:.5 Bb5:2 |
C6:1.5 Bb5:.5 G5:2 |
A5:1.5 G5:.5 E5:2 |
F5:1.5 E5:.5 D5:1 A4:1 |
Bb5:1.5 A5:.5 G5:1 D5:1 |
E5:1 G5:1 Bb5:1 C6:1 |
A5:1.5 G5:.5 F5:2 |
Eb5:1 F5:.5 A5:.5 C6:2 |
D6:1.5 C6:.5 Bb5:2 |
Db6:1.5 C6:.5 Bb5:1 F5:1 |
C6:2 A5:1 E5:1 |
F#5:1.5 A5:.5 C6:2 |
Bb5:1.5 A5:.5 G5:1 F5:1 |
E5:1 G5:1 C6:1 Bb5:1 |
G5:1 Bb5:1 D6:1 F6:1 |
E6:2 D6:.5 C6:.5 Bb5:.5 G5:.5 |
'''
S1_OUTRO = '''
A5:1 C6:1 F6:2 |
F6:1 D6:1 Bb5:2 |
G5:1 Bb5:1 E5:1 G5:1 |
F5:4 |
'''


def s1_drums(tr, start, bars, kind, fill_last=True):
    for i in range(bars):
        t = start + 4 * i
        last = fill_last and i == bars - 1
        if kind == 'intro':
            hits = eighths(CLHAT, 34, 24) + [(0, KICK, 52)]
            if i >= 2:
                hits += [(2, KICK, 46), (1, STICK, 40), (3, STICK, 40)]
        elif kind == 'A':
            hits = eighths(CLHAT, 38, 27) + [(0, KICK, 58), (2, KICK, 50), (1, STICK, 46), (3, STICK, 46)]
        else:  # B: shaker instead of hats, lighter kick
            hits = eighths(SHAKER, 36, 26) + [(0, KICK, 54), (Fr(5, 2), KICK, 44), (1, STICK, 42), (3, STICK, 44)]
        if last:
            hits = [h for h in hits if h[0] < 3] + [(3, HMTOM, 44), (Fr(7, 2), LMTOM, 46), (Fr(15, 4), LTOM, 48)]
        drums(tr, t, hits)


BOUNCE4 = [(0, 'R', .9), (1.5, 'R', .4), (2, '5', .9), (3, 'O', .4), (3.5, '5', .4)]
BOUNCE2 = [(0, 'R', .9), (1, '5', .9)]
WALK4 = [(0, 'R', 1.4), (1.5, '5', .4), (2, 'O', 1.4), (3.5, '5', .4)]


def selection1():
    s = Song('Selection1.mid', 'Selection1 - Pebble Hop', 110, -1)
    lead = s.track('Marimba Lead', 0, 12, 100, pan=58, reverb=45, melody=True)
    vlead = s.track('Vibraphone Lead', 1, 11, 96, pan=70, reverb=60, chorus=20, melody=True)
    mar = s.track('Marimba Broken Chords', 2, 12, 92, pan=42, reverb=40)
    pizz = s.track('Pizzicato Strings', 3, 45, 92, pan=88, reverb=45)
    bs = s.track('Acoustic Bass', 4, 32, 100, pan=64, reverb=25)
    vpad = s.track('Vibraphone Pad', 5, 11, 90, pan=84, reverb=60, chorus=20)
    dr = s.track('Soft Drums', DRUM_CH, 0, 90, pan=64, reverb=35)

    def stabs(chords, vel, beats=(1, 3)):
        for c in chords:
            for b in beats:
                if b < c.dur:
                    for p in c.window(57):
                        pizz.add(c.start + b, Fr(1, 3), p, vel)

    t = Fr(0)
    # Intro: the accompaniment alone sets up the bounce.
    ch = prog(t, 'F Bb Gm7 C7')
    broken(mar, ch, 60, 56)
    bass(bs, ch, 36, 60, BOUNCE4, BOUNCE2)
    stabs(ch, 46)
    s1_drums(dr, t, 4, 'intro')
    s.chords += ch
    t += 16

    def a_section(t, chords_txt, tune):
        ch = prog(t, chords_txt)
        play(lead, melody(t, tune), 100)
        pad(vpad, ch, 57, 40)
        bass(bs, ch, 36, 64, BOUNCE4, BOUNCE2)
        stabs(ch, 50)
        s1_drums(dr, t, 8, 'A')
        s.chords.extend(ch)
        return t + 32

    A1 = 'F Dm Bb C F Dm Gm C7'
    A2 = 'F Dm Bb C Am Dm Gm7:2 C7:2 F'
    t = a_section(t, A1, S1_A1)
    t = a_section(t, A2, S1_A2)

    # B: vibraphone takes the tune, marimba turns to broken chords.
    ch = prog(t, 'Bb C Am Dm Gm C7 F F7 Bb Bbm Am D7 Gm7 C7 Gm7 C7')
    play(vlead, melody(t, S1_B), 64, art=Fr(19, 20))
    broken(mar, ch, 60, 50)
    bass(bs, ch, 36, 62, WALK4, BOUNCE2)
    stabs(ch, 44, beats=(Fr(1, 2), Fr(5, 2)))
    s1_drums(dr, t, 8, 'B')
    s1_drums(dr, t + 32, 8, 'B')
    s.chords += ch
    t += 64

    t = a_section(t, A2, S1_A2)

    # Outro echoes the intro harmony and lands on a held tonic.
    ch = prog(t, 'F Bb Gm7:2 C7:2 F')
    play(lead, melody(t, S1_OUTRO), 96)
    pad(vpad, ch, 57, 40)
    broken(mar, ch[:-1], 60, 48)
    bass(bs, ch[:-1], 36, 60, BOUNCE4, BOUNCE2)
    stabs(ch[:-1], 46)
    s1_drums(dr, t, 3, 'A', fill_last=False)
    end = ch[-1]
    bs.add(end.start, 4, end.root(36), 68)
    for i, p in enumerate(end.window(60) + [end.root(72)]):
        mar.add(end.start + Fr(i, 8), 4 - Fr(i, 8), p, 52)
    for p in end.window(57):
        pizz.add(end.start, Fr(1, 2), p, 52)
    drums(dr, end.start, [(0, KICK, 60), (0, CRASH, 44)])
    s.chords += ch
    return s


# ---------------------------------------------------------------- Selection 2
# Calm, dreamy: flute over electric-piano arpeggios and a warm pad, D major.

S2_A = '''
F#5:3 A5:.5 F#5:.5 |
E5:1 C#5:1 A5:2 |
F#5:2 A5:.5 F#5:.5 D5:1 |
E5:3 r:1 |
D5:1 F#5:1 B5:2 |
A5:1.5 F#5:.5 E5:1 C#5:1 |
D5:1 E5:.5 F#5:.5 D6:1 B5:1 |
A5:3 r:1 |
'''
S2_A_RETURN = '''
F#5:3 A5:.5 F#5:.5 |
E5:1 C#5:1 A5:2 |
F#5:2 A5:.5 F#5:.5 D5:1 |
E5:3 r:1 |
D5:1 F#5:1 B5:2 |
B5:1.5 A5:.5 G5:1 E5:1 |
F#5:1 D5:1 E5:1 C#5:1 |
D5:4 |
'''
S2_B = '''
G5:1.5 F#5:.5 E5:2 |
C#5:1.5 E5:.5 A5:2 |
C#6:1.5 B5:.5 A5:2 |
F#5:1 A5:1 D6:2 |
B5:1.5 A5:.5 F#5:1 D5:1 |
E5:1.5 F#5:.5 A5:1 C#6:1 |
B5:1.5 A5:.5 G5:1 E5:1 |
D5:2 C#5:2 |
'''
S2_OUTRO = '''
D6:2 B5:2 |
A5:2 F#5:2 |
G5:2 E5:1 C#5:1 |
D5:4 |
'''


def ep_arps(track, chords, vel, lo=43):
    """Eighth-note arpeggios left ringing like a held sustain pedal, but never
    past the chord change."""
    pat = (0, 1, 2, 3, 4, 3, 2, 1)
    for c in chords:
        ns = arp_notes(c, lo)
        t, i = c.start, 0
        while t < c.end:
            track.add(t, min(Fr(3, 2), c.end - t), ns[pat[i % 8]], vel + accent(t) // 2)
            t += Fr(1, 2)
            i += 1


def harp_arps(track, chords, vel, lo=43):
    """Flowing triplet arpeggios for the middle section."""
    pat = (0, 1, 2, 3, 4, 3, 2, 3, 4, 3, 2, 1)
    for c in chords:
        ns = arp_notes(c, lo)
        t, i = c.start, 0
        while t < c.end:
            track.add(t, min(Fr(1), c.end - t), ns[pat[i % 12]], vel + accent(t) // 2)
            t += Fr(1, 3)
            i += 1


def selection2():
    s = Song('Selection2.mid', 'Selection2 - Moonlit Tiles', 75, 2)
    fl = s.track('Flute', 0, 73, 96, pan=64, reverb=70, melody=True)
    ep = s.track('Electric Piano', 1, 4, 94, pan=48, reverb=60, chorus=40)
    hp = s.track('Harp', 2, 46, 94, pan=80, reverb=65)
    pd = s.track('Warm Pad', 3, 89, 90, pan=64, reverb=70, chorus=30)
    bs = s.track('Fretless Bass', 4, 35, 94, pan=64, reverb=35)
    ce = s.track('Celesta', 5, 8, 90, pan=90, reverb=75, melody=True)

    long_root = [(0, 'R', 3.9)]
    long_root2 = [(0, 'R', 1.9)]
    root_fifth = [(0, 'R', 2.4), (2.5, '5', 1.4)]

    t = Fr(0)
    ch = prog(t, 'Dmaj7 Gmaj7 Dmaj7 Asus4:2 A:2')
    ep_arps(ep, ch, 54)
    pad(pd, ch[2:], 57, 34)
    bass(bs, ch[2:], 38, 58, long_root, long_root2)
    s.chords += ch
    t += 16

    A = 'Dmaj7 F#m7 Gmaj7 A Bm7 F#m7 Gmaj7 Asus4:2 A:2'
    ch = prog(t, A)
    play(fl, melody(t, S2_A), 72, art=Fr(19, 20))
    ep_arps(ep, ch, 52)
    pad(pd, ch, 57, 36)
    bass(bs, ch, 38, 60, long_root, long_root2)
    s.chords += ch
    t += 32

    # Middle: harp replaces the electric piano, bass starts to move.
    ch = prog(t, 'Em7 A F#m7 Bm7 Gmaj7 F#m7 Em7 Asus4:2 A:2')
    play(fl, melody(t, S2_B), 72, art=Fr(19, 20))
    harp_arps(hp, ch, 50)
    pad(pd, ch, 57, 38)
    bass(bs, ch, 38, 60, root_fifth, long_root2)
    s.chords += ch
    t += 32

    # Return: same tune, celesta sparkle an octave above, full cadence.
    ch = prog(t, 'Dmaj7 F#m7 Gmaj7 A Bm7 Em7 Gmaj7:2 A:2 Dadd9')
    tune = melody(t, S2_A_RETURN)
    play(fl, tune, 72, art=Fr(19, 20))
    play(ce, [(st, d, p + 12) for st, d, p in tune], 44)
    ep_arps(ep, ch, 52)
    pad(pd, ch, 57, 36)
    bass(bs, ch, 38, 60, root_fifth, long_root2)
    s.chords += ch
    t += 32

    ch = prog(t, 'Gmaj7 Dmaj7 Em7:2 A:2 D')
    play(fl, melody(t, S2_OUTRO), 68, art=Fr(19, 20))
    ep_arps(ep, ch[:-1], 50)
    pad(pd, ch, 57, 34)
    bass(bs, ch, 38, 58, long_root, long_root2)
    end = ch[-1]
    for i, p in enumerate(arp_notes(end, 43)[:4] + [end.root(74)]):
        ep.add(end.start + Fr(i, 6), 4 - Fr(i, 6), p, 50)
    s.chords += ch
    return s


# ---------------------------------------------------------------- Selection 3
# Upbeat retro-arcade theme with variations, G major, all square-wave voices.

S3_THEME = '''
G5:.5 B5:.5 D6:.5 B5:.5 G5:.5 A5:.5 B5:1 |
E5:.5 G5:.5 B5:.5 G5:.5 E5:.5 F#5:.5 G5:1 |
C6:.75 B5:.25 A5:.5 G5:.5 E5:1 G5:1 |
F#5:.5 A5:.5 D6:1 C6:.5 A5:.5 F#5:1 |
G5:.5 B5:.5 D6:.5 B5:.5 G5:.5 A5:.5 B5:1 |
B5:.5 E6:.5 G6:1 F#6:.5 E6:.5 B5:1 |
E6:.5 D6:.5 C6:1 A5:.5 B5:.5 C6:.5 A5:.5 |
B5:.5 A5:.5 G5:1.5 r:1.5 |
'''
S3_VARIATION = '''
G5:.25 A5:.25 B5:.5 D6:.5 B5:.5 G6:1 D6:1 |
E6:.5 D6:.25 B5:.25 G5:.5 B5:.5 E6:1 B5:1 |
C6:.5 E6:.5 G6:.5 E6:.5 C6:.5 D6:.5 E6:1 |
F#6:.75 E6:.25 D6:.5 A5:.5 F#5:.5 A5:.5 D6:1 |
D6:.5 B5:.5 G5:.5 B5:.5 D6:1 G6:1 |
G6:.5 F#6:.5 E6:.5 B5:.5 G5:1 E6:1 |
E6:.5 G6:.5 E6:.5 C6:.5 D6:.5 F#6:.5 A6:.5 F#6:.5 |
G6:1 D6:.5 B5:.5 G5:1 r:1 |
'''
S3_B = '''
B5:1.5 A5:.5 G5:1 E5:1 |
E5:.5 G5:1 C6:2 E6:.5 |
D6:1.5 B5:.5 G5:1 B5:1 |
A5:1.5 F#5:.5 D5:1 F#5:1 |
G5:1.5 F#5:.5 E5:1 B5:1 |
C6:1.5 B5:.5 G5:1 E5:1 |
A5:1 C6:1 E6:1 C6:1 |
D#6:1.5 B5:.5 A5:1 F#5:1 |
E6:1.5 D6:.5 C6:1 G5:1 |
F#5:1 A5:1 D6:1 A5:1 |
B5:1.5 A5:.5 F#5:1 D5:1 |
E5:1 G5:1 B5:2 |
C6:1.5 B5:.5 A5:1 E5:1 |
F#5:1 A5:1 D6:1 C6:1 |
E6:1 C6:1 G5:1 E5:1 |
F#5:.5 A5:.5 D6:.5 A5:.5 C6:.5 A5:.5 F#5:.5 D5:.5 |
'''
S3_CODA = '''
E6:.5 D6:.5 C6:.5 G5:.5 E5:1 G5:1 |
F#5:.5 A5:.5 D6:.5 C6:.5 A5:1 F#5:1 |
G5:.5 B5:.5 D6:.5 G6:.5 F#6:.5 D6:.5 A5:.5 F#5:.5 |
G5:2 r:2 |
'''


def harmonize(notes, chords, lo):
    """Second voice: the nearest chord tone a third to a sixth below the tune."""
    out = []
    for s, d, p in notes:
        c = chord_at(chords, s)
        cands = [h for h in range(p - 9, p - 2) if h % 12 in c.pcs and h >= lo]
        if cands:
            out.append((s, d, max(cands)))
    return out


def s3_drums(tr, start, bars, kind, crash=True, fill_last=True):
    for i in range(bars):
        t = start + 4 * i
        if kind == 'intro':
            hits = eighths(CLHAT, 40, 28) + [(0, KICK, 62), (2, KICK, 56)]
            if i >= 2:
                hits += [(1, SNARE, 50), (3, SNARE, 52)]
            if i == bars - 1:
                hits = [h for h in hits if h[0] < 2] + [
                    (2 + Fr(k, 4), SNARE, 34 + 4 * k) for k in range(8)]
        elif kind == 'main':
            hits = eighths(CLHAT, 44, 30) + [(0, KICK, 68), (2, KICK, 60), (1, SNARE, 56), (3, SNARE, 58)]
            if i % 2:
                hits.append((Fr(5, 2), KICK, 50))
        else:  # 'drive': four on the floor with pedal hats on the off-beats
            hits = [(b, KICK, 60 if b % 2 == 0 else 52) for b in range(4)]
            hits += [(Fr(2 * b + 1, 2), PEDHAT, 42) for b in range(4)]
            hits += [(1, SNARE, 56), (3, SNARE, 58)]
        if kind != 'intro' and fill_last and i == bars - 1:
            hits = [h for h in hits if h[0] < 3] + [
                (3, HMTOM, 56), (Fr(13, 4), HMTOM, 50), (Fr(7, 2), LMTOM, 56), (Fr(15, 4), LTOM, 60)]
        if crash and i == 0 and kind != 'intro':
            hits.append((0, CRASH, 52))
        drums(tr, t, hits)


def chip_arps(track, chords, vel, step, lo=60):
    for c in chords:
        ns = c.window(lo)
        if len(ns) < 4:
            ns.append(ns[0] + 12)
        t, i = c.start, 0
        while t < c.end:
            track.add(t, step * Fr(3, 4), ns[i % 4], vel + accent(t) // 2)
            t += step
            i += 1


PUMP = [(Fr(i, 2), 'R' if i % 2 == 0 else 'O', .4) for i in range(8)]
PUMP2 = PUMP[:4]
GALLOP = [(0, 'R', .4), (.5, 'R', .4), (1, '5', .4), (1.5, 'O', .4),
          (2, 'R', .4), (2.5, 'R', .4), (3, '5', .4), (3.5, 'O', .4)]


def selection3():
    s = Song('Selection3.mid', 'Selection3 - Pixel Parade', 130, 1)
    lead = s.track('Square Lead', 0, 80, 94, pan=64, reverb=30, melody=True)
    harm = s.track('Square Harmony', 1, 80, 90, pan=84, reverb=30)
    arp = s.track('Square Arpeggio', 2, 80, 90, pan=40, reverb=35)
    bs = s.track('Synth Bass', 3, 38, 98, pan=64, reverb=15)
    dr = s.track('Drum Kit', DRUM_CH, 0, 92, pan=64, reverb=25)

    t = Fr(0)
    ch = prog(t, 'G Em C D')
    chip_arps(arp, ch, 42, Fr(1, 4))
    bass(bs, ch[2:], 36, 70, PUMP)
    s3_drums(dr, t, 4, 'intro')
    s.chords += ch
    t += 16

    A = 'G Em C D G Em C:2 D:2 G'

    # Theme as is.
    ch = prog(t, A)
    play(lead, melody(t, S3_THEME), 84, art=Fr(4, 5))
    chip_arps(arp, ch, 40, Fr(1, 2))
    bass(bs, ch, 36, 74, PUMP, PUMP2)
    s3_drums(dr, t, 8, 'main')
    s.chords += ch
    t += 32

    # Variation: ornamented, an octave brighter, busier arpeggios.
    ch = prog(t, A)
    play(lead, melody(t, S3_VARIATION), 82, art=Fr(4, 5))
    chip_arps(arp, ch, 40, Fr(1, 4))
    bass(bs, ch, 36, 74, PUMP, PUMP2)
    s3_drums(dr, t, 8, 'main')
    s.chords += ch
    t += 32

    # Contrasting middle in E minor colours, longer notes over a driving beat.
    ch = prog(t, 'Em C G D Em C Am B7 C D Bm Em Am D7 C D7')
    play(lead, melody(t, S3_B), 82, art=Fr(9, 10))
    chip_arps(arp, ch, 38, Fr(1, 4))
    pad(harm, ch, 55, 34)
    bass(bs, ch, 36, 72, GALLOP)
    s3_drums(dr, t, 8, 'drive')
    s3_drums(dr, t + 32, 8, 'drive', crash=False)
    s.chords += ch
    t += 64

    # Theme once more, now in thirds and sixths.
    ch = prog(t, A)
    tune = melody(t, S3_THEME)
    play(lead, tune, 84, art=Fr(4, 5))
    play(harm, harmonize(tune, ch, 55), 62, art=Fr(4, 5))
    chip_arps(arp, ch, 38, Fr(1, 4))
    bass(bs, ch, 36, 74, PUMP, PUMP2)
    s3_drums(dr, t, 8, 'main')
    s.chords += ch
    t += 32

    ch = prog(t, 'C D7 G:2 D:2 G')
    tune = melody(t, S3_CODA)
    play(lead, tune, 84, art=Fr(4, 5))
    play(harm, harmonize(tune, ch, 55), 62, art=Fr(4, 5))
    chip_arps(arp, ch[:-1], 40, Fr(1, 4))
    bass(bs, ch[:-1], 36, 74, PUMP, PUMP2)
    s3_drums(dr, t, 3, 'main', crash=False)
    end = ch[-1]
    for p in end.window(60):
        arp.add(end.start, 2, p, 54)
    bs.add(end.start, 2, end.root(36), 80)
    bs.add(end.start, 2, end.root(36) - 12, 70)
    drums(dr, end.start, [(0, KICK, 72), (0, CRASH, 56)])
    s.chords += ch
    return s


# ---------------------------------------------------------------- checks

def analyze(song):
    """Prints melody notes that fall outside the chord on a beat and any
    semitone / minor-ninth rubs held for a quarter beat or more."""
    warns = []
    for tr in song.tracks:
        if not tr.melody:
            continue
        for s, d, p, _ in tr.notes:
            c = chord_at(song.chords, s)
            if s.denominator == 1 and d >= Fr(3, 4) and p % 12 not in c.pcs:
                warns.append('non-chord %s on beat %s (bar %d) over %s [%s]' % (
                    p, s, s // song.bar + 1, c.sym, tr.name))
    allnotes = sorted((s, s + d, p, tr.name) for tr in song.tracks if tr.channel != DRUM_CH
                      for s, d, p, _ in tr.notes)
    active = []
    for s, e, p, name in allnotes:
        active = [a for a in active if a[1] > s]
        for a in active:
            lo, hi = sorted((p, a[2]))
            if hi - lo in (1, 13, 25) and min(e, a[1]) - s >= Fr(1, 4):
                warns.append('rub %d/%d at beat %s (bar %d) %s vs %s over %s' % (
                    lo, hi, s, s // song.bar + 1, name, a[3], chord_at(song.chords, s).sym))
        active.append((s, e, p, name))
    return warns


def verify(data):
    """Re-parses the file: every note-on must be released, and End of Track
    must follow the last release closely. Returns (seconds, notes, tracks)."""
    assert data[:4] == b'MThd'
    fmt, ntrk, div = struct.unpack('>HHH', data[8:14])
    assert fmt == 1 and div == PPQ
    pos, tempo, last_off, eot, count = 14, None, 0, [], 0
    for _ in range(ntrk):
        assert data[pos:pos + 4] == b'MTrk'
        ln = struct.unpack('>I', data[pos + 4:pos + 8])[0]
        body, pos = data[pos + 8:pos + 8 + ln], pos + 8 + ln
        i, tick, held, status, ended = 0, 0, {}, 0, False
        while i < len(body):
            d = 0
            while True:
                b = body[i]
                i += 1
                d = (d << 7) | (b & 0x7F)
                if b < 0x80:
                    break
            tick += d
            if body[i] == 0xFF:
                kind, ln2 = body[i + 1], body[i + 2]
                if kind == 0x51:
                    tempo = int.from_bytes(body[i + 3:i + 6], 'big')
                if kind == 0x2F:
                    ended = True
                    eot.append(tick)
                i += 3 + ln2
                continue
            if body[i] & 0x80:
                status = body[i]
                i += 1
            hi = status & 0xF0
            n = 1 if hi in (0xC0, 0xD0) else 2
            a = body[i:i + n]
            i += n
            key = (status & 0x0F, a[0])
            if hi == 0x90 and a[1] > 0:
                assert key not in held, 'note %s re-struck while held' % (key,)
                held[key] = tick
                count += 1
            elif hi == 0x80 or (hi == 0x90 and a[1] == 0):
                assert key in held, 'note-off without note-on %s' % (key,)
                del held[key]
                last_off = max(last_off, tick)
        assert ended and i == len(body), 'track without End of Track'
        assert not held, 'stuck notes: %s' % held
    end = max(eot)
    assert 0 <= end - last_off <= PPQ, 'End of Track too far from last release'
    return end * tempo / PPQ / 1e6, count, ntrk


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = os.path.join(root, 'assets', 'music')
    os.makedirs(out_dir, exist_ok=True)
    for song in (selection1(), selection2(), selection3()):
        data = song.to_bytes()
        secs, notes, ntrk = verify(data)
        path = os.path.join(out_dir, song.filename)
        with open(path, 'wb') as f:
            f.write(data)
        print('%s: %.1f s, %d notes, %d tracks' % (path, secs, notes, ntrk))
        if '--check' in sys.argv:
            for w in analyze(song):
                print('   ', w)


if __name__ == '__main__':
    main()
