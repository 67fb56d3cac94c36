"""Sound recipes for the game's generated sounds and clip soundtracks.

Each recipe turns a length and a few options into an ffmpeg filter graph whose output pad is [out].
Tones come from aevalsrc expressions (one source per voice, since an expression only has ten
registers), noises from aevalsrc's random(), and ffmpeg's own filters do the rest. Everything is
deterministic: a seed picks melodies, never the clock.
"""

import math
import random

SR = 44100


class RecipeError(ValueError):
    pass


# ---------------------------------------------------------------- expression helpers


def num(v):
    return "%.6g" % v


def tree(values, var):
    """A lookup values[var] for 0 <= var < len(values), as a balanced tree of if()s."""

    def build(lo, hi):
        if hi - lo == 1:
            return num(values[lo])
        mid = (lo + hi) // 2
        if all(v == values[lo] for v in values[lo:hi]):
            return num(values[lo])
        return "if(lt(%s,%d),%s,%s)" % (var, mid, build(lo, mid), build(mid, hi))

    return build(0, len(values))


# random(n) keeps its state in register n: recipes use registers 7 to 9 for noise and never store into them.
def src(expr, seconds, channels=1, rate=SR):
    """An expression source; tonal voices render at half rate (the evaluator dominates the cost)."""
    exprs = "|".join([expr] * channels)
    out = "aevalsrc=exprs='%s':s=%d:d=%s" % (exprs, rate, num(seconds))
    if rate != SR:
        out += ",aresample=%d" % SR
    return out


LOW_RATE = SR // 2


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_hz(name):
    """'C5', 'F#4', 'Bb3' -> Hz; 'r' is a rest (0)."""
    if name == "r":
        return 0.0
    base = NOTE_NAMES[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        base += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        base -= 1
        rest = rest[1:]
    return midi_hz(12 * (int(rest) + 1) + base)


# ---------------------------------------------------------------- note sequences

TIMBRES = {
    # harmonic amplitudes and the decay rate of a note
    "pluck": ([1.0, 0.5, 0.25, 0.12], 7.0),
    "soft": ([1.0, 0.3, 0.08], 2.5),
    "square": ([1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14], 3.0),
    "bell": ([1.0, 0.0, 0.0, 0.0, 0.0], 4.0),
    "brass": ([1.0, 0.8, 0.6, 0.45, 0.3, 0.2, 0.12], 0.4),
    "bass": ([1.0, 0.45, 0.15], 3.5),
    "organ": ([1.0, 0.6, 0.0, 0.4, 0.0, 0.2], 0.2),
}


def tone_expr(timbre, f, tn):
    amps, decay = TIMBRES[timbre]
    parts = []
    if timbre == "bell":
        # inharmonic partials give the struck-metal colour
        for ratio, amp in ((1.0, 1.0), (2.76, 0.45), (5.4, 0.22), (8.9, 0.1)):
            parts.append("%s*sin(2*PI*%s*%s*%s)*exp(-%s*%s)" % (num(amp), num(ratio), f, tn, num(decay * ratio), tn))
        return "(" + "+".join(parts) + ")"
    for k, amp in enumerate(amps, start=1):
        if amp:
            parts.append("%s*sin(2*PI*%d*%s*%s)" % (num(amp), k, f, tn))
    return "(%s)*exp(-%s*%s)" % ("+".join(parts), num(decay), tn)


def sequence_voice(notes, grid, slots, timbre, gain, period=None, offset=0.0, vibrato=0.0):
    """One monophonic voice: notes are (start_slot, length_slots, hz, velocity).

    With a period the voice repeats every `period` seconds, and `offset` shifts its clock, so a
    loop can be rendered from just before its start point to make it join seamlessly.
    """
    freq = [0.0] * slots
    start = [0.0] * slots
    end = [0.0] * slots
    vel = [0.0] * slots
    for s, n, hz, v in notes:
        for i in range(s, min(slots, s + n)):
            freq[i] = hz
            start[i] = s * grid
            end[i] = (s + n) * grid
            vel[i] = v
    if period:
        clock = "st(0,mod(t+%s,%s))" % (num(offset), num(period))
    else:
        clock = "st(0,t)"
    body = [
        clock,
        "st(1,min(%d,floor(ld(0)/%s)))" % (slots - 1, num(grid)),
        "st(2,%s)" % tree(freq, "ld(1)"),
        "st(3,ld(0)-%s)" % tree(start, "ld(1)"),
        "st(4,%s-ld(0))" % tree(end, "ld(1)"),
        "st(5,%s)" % tree(vel, "ld(1)"),
    ]
    f = "ld(2)"
    if vibrato:
        f = "ld(2)*(1+%s*sin(2*PI*5.5*ld(3))*min(1,ld(3)*3))" % num(vibrato)
    env = "min(1,ld(3)*200)*min(1,ld(4)*60)"
    body.append("%s*ld(5)*%s*%s" % (num(gain), env, tone_expr(timbre, f, "ld(3)")))
    return ";".join(body)


def chord_voice(chords, grid, slots, timbre, gain, period=None, offset=0.0):
    """Held chords of three notes: chords are (start_slot, length_slots, [hz, hz, hz])."""
    freqs = [[0.0] * slots for _ in range(3)]
    start = [0.0] * slots
    end = [0.0] * slots
    for s, n, hz in chords:
        for i in range(s, min(slots, s + n)):
            for k in range(3):
                freqs[k][i] = hz[k]
            start[i] = s * grid
            end[i] = (s + n) * grid
    if period:
        clock = "st(0,mod(t+%s,%s))" % (num(offset), num(period))
    else:
        clock = "st(0,t)"
    body = [clock, "st(1,min(%d,floor(ld(0)/%s)))" % (slots - 1, num(grid))]
    for k in range(3):
        body.append("st(%d,%s)" % (2 + k, tree(freqs[k], "ld(1)")))
    body.append("st(5,ld(0)-%s)" % tree(start, "ld(1)"))
    body.append("st(6,%s-ld(0))" % tree(end, "ld(1)"))
    env = "min(1,ld(5)*30)*min(1,ld(6)*30)"
    tones = "+".join(tone_expr(timbre, "ld(%d)" % (2 + k), "ld(5)") for k in range(3))
    body.append("%s*%s*(%s)" % (num(gain), env, tones))
    return ";".join(body)


def mix(sources, post="", seconds=None, trim=None):
    """Sources mixed without level normalisation, then `post` filters, labelled [out]."""
    labels = []
    lines = []
    for i, s in enumerate(sources):
        lines.append("%s[s%d]" % (s, i))
        labels.append("[s%d]" % i)
    chain = "".join(labels)
    if len(sources) > 1:
        chain += "amix=inputs=%d:normalize=0:duration=longest" % len(sources)
    else:
        chain += "anull"
    if post:
        chain += "," + post
    if trim:
        a, b = trim
        chain += ",atrim=start_sample=%d:end_sample=%d,asetpts=N/SR/TB" % (a, b)
    if seconds is not None:
        chain += ",apad=whole_len=%d,atrim=end_sample=%d" % (round(seconds * SR), round(seconds * SR))
    chain += ",alimiter=limit=0.9:level=0[out]"
    lines.append(chain)
    return ";\n".join(lines)


# ---------------------------------------------------------------- music

SCALES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "pentatonic": [0, 2, 4, 7, 9],
}
PROGRESSIONS = {
    "major": [[0, 4, 5, 3], [0, 3, 4, 0], [0, 5, 3, 4], [0, 3, 0, 4]],
    "minor": [[0, 5, 6, 4], [0, 3, 6, 4], [0, 6, 5, 4]],
    "dorian": [[0, 3, 0, 3], [0, 6, 3, 4]],
}
MOODS = {
    # scale, melody timbre, pad timbre, drum level, swing of the melody's rests
    "bright": ("major", "square", "soft", 1.0, 0.15),
    "playful": ("major", "pluck", "soft", 0.9, 0.25),
    "gentle": ("major", "bell", "soft", 0.35, 0.35),
    "adventure": ("dorian", "brass", "organ", 1.0, 0.15),
    "mystery": ("minor", "bell", "organ", 0.5, 0.35),
    "tense": ("minor", "pluck", "organ", 1.0, 0.2),
}


def chord_degrees(scale, degree):
    return [degree, degree + 2, degree + 4]


def degree_semitone(scale, degree):
    steps = SCALES[scale]
    octave, idx = divmod(degree, len(steps))
    return 12 * octave + steps[idx]


def music(seconds, opts, loop):
    """A loop of `bars` bars with melody, bass, chord pad and drums, its tempo fitted to the length."""
    seed = int(opts.get("seed", 1))
    mood = opts.get("mood", "bright")
    if mood not in MOODS:
        raise RecipeError("unknown mood '%s' (known: %s)" % (mood, ", ".join(sorted(MOODS))))
    scale, lead, pad, drums, rest_p = MOODS[mood]
    bars = int(opts.get("bars", 8))
    root = int(opts.get("root", 60))
    rnd = random.Random(seed)
    bar = seconds / bars
    eighth = bar / 8
    slots = bars * 8
    prog_base = rnd.choice(PROGRESSIONS.get(scale, PROGRESSIONS["major"]))
    prog = [prog_base[i % len(prog_base)] for i in range(bars)]
    sc = scale if scale in SCALES else "major"

    # melody: a random walk over chord tones and neighbours; the last bar comes home to the root
    mel = []
    deg = 7
    phrase = []
    for b in range(min(bars, 4)):
        chord = chord_degrees(sc, prog[b])
        s = 0
        while s < 8:
            length = rnd.choice([1, 1, 2, 2, 3]) if s < 6 else 8 - s
            if rnd.random() < rest_p and s not in (0, 4):
                phrase.append((b * 8 + s, 1, None))
                s += 1
                continue
            target = rnd.choice(chord) + 7 * rnd.choice([1, 1, 0])
            deg = deg + max(-2, min(2, target - deg)) if rnd.random() < 0.7 else target
            deg = max(3, min(13, deg))
            phrase.append((b * 8 + s, length, deg))
            s += length
    # bars 5-8 repeat the phrase with a varied ending (A A'), which a listener hears as a tune
    for b in range(bars):
        src_bar = b % 4
        for s, n, d in phrase:
            if s // 8 != src_bar:
                continue
            ss = b * 8 + s % 8
            if d is None:
                continue
            if b == bars - 1 and s % 8 >= 4:
                d = 7 if s % 8 + n >= 8 else d
            mel.append((ss, n, midi_hz(root + degree_semitone(sc, d)), 0.8 + 0.2 * rnd.random()))

    bass = []
    for b in range(bars):
        r = root - 24 + degree_semitone(sc, prog[b])
        pattern = [(0, 3), (3, 1), (4, 3), (7, 1)] if drums > 0.6 else [(0, 4), (4, 4)]
        for s, n in pattern:
            note = r + (7 if s in (3, 7) else 0)
            bass.append((b * 8 + s, n, midi_hz(note), 1.0 if s in (0, 4) else 0.7))

    pads = []
    for b in range(bars):
        pads.append((b * 8, 8, [midi_hz(root - 12 + degree_semitone(sc, d)) for d in chord_degrees(sc, prog[b])]))

    total = seconds
    offset = 0.0
    trim = None
    if loop:
        # Render one extra second before the loop's start so echoes run over the seam.
        total = seconds + 1.0
        offset = seconds - 1.0
        trim = (SR, SR + round(seconds * SR))
    period = seconds
    sources = [
        src(sequence_voice(mel, eighth, slots, lead, 0.22, period, offset, vibrato=0.004), total, rate=LOW_RATE),
        src(sequence_voice(bass, eighth, slots, "bass", 0.30, period, offset), total, rate=LOW_RATE // 2),
        src(chord_voice(pads, eighth, slots, pad, 0.06, period, offset), total, rate=LOW_RATE),
    ]
    if drums:
        beat = bar / 4
        kick = "st(0,mod(mod(t+%s,%s),%s));sin(2*PI*(48*ld(0)+2*(1-exp(-30*ld(0)))))*exp(-9*ld(0))" % (
            num(offset), num(period), num(2 * beat))
        snare = "st(0,mod(mod(t+%s,%s)+%s,%s));(random(7)*2-1)*exp(-22*ld(0))*0.5" % (
            num(offset), num(period), num(beat), num(2 * beat))
        hat = "st(0,mod(mod(t+%s,%s),%s));(random(7)-random(8))*exp(-90*ld(0))*0.35" % (
            num(offset), num(period), num(beat / 2))
        sources.append(src("%s*(%s)" % (num(0.45 * drums), kick), total, rate=LOW_RATE // 2))
        sources.append(src("%s*(%s)" % (num(0.18 * drums), snare), total, rate=LOW_RATE) + ",highpass=f=900")
        sources.append(src("%s*(%s)" % (num(0.15 * drums), hat), total) + ",highpass=f=5000")
    echo = "aecho=0.8:0.5:%d:0.25" % round(eighth * 3000)
    return mix(sources, post=echo, seconds=seconds, trim=trim), 2


# ---------------------------------------------------------------- jingles

JINGLES = {
    # (notes as (name, eighths), eighth in seconds, timbre, vibrato)
    "win": ([("C5", 1), ("E5", 1), ("G5", 1), ("C6", 5)], 0.11, "bell", 0.0),
    "levelup": ([("C5", 1), ("E5", 1), ("G5", 1), ("C6", 1), ("E6", 1), ("G6", 4)], 0.07, "square", 0.0),
    "trophy": ([("G4", 1), ("G4", 1), ("G4", 1), ("C5", 6)], 0.13, "brass", 0.006),
    "fail": ([("G4", 3), ("F#4", 3), ("F4", 3), ("E4", 9)], 0.12, "brass", 0.03),
    "chime": ([("E5", 1), ("G5", 1), ("C6", 6)], 0.12, "bell", 0.0),
    "happy_end": ([("G4", 1), ("C5", 1), ("E5", 1), ("G5", 2), ("E5", 1), ("G5", 6)], 0.13, "pluck", 0.0),
    "sad_end": ([("E4", 2), ("D4", 2), ("C4", 2), ("B3", 8)], 0.16, "soft", 0.01),
    # the answer panel's marks: bright and short, so they cut through the chapter music
    "right": ([("G5", 1), ("C6", 1), ("E6", 5)], 0.09, "bell", 0.0),
    "wrong": ([("D4", 2), ("C#4", 6)], 0.12, "square", 0.02),
}


def jingle(seconds, opts, loop):
    name = opts.get("tune", "win")
    if name not in JINGLES:
        raise RecipeError("unknown tune '%s' (known: %s)" % (name, ", ".join(sorted(JINGLES))))
    tune, eighth, timbre, vib = JINGLES[name]
    notes = []
    s = 0
    for n, length in tune:
        notes.append((s, length, note_hz(n), 1.0))
        s += length
    slots = max(s, int(seconds / eighth) + 1)
    sources = [src(sequence_voice(notes, eighth, slots, timbre, 0.35, vibrato=vib), seconds)]
    # a quiet octave below fills out the tune
    low = [(a, b, hz / 2, v) for a, b, hz, v in notes]
    sources.append(src(sequence_voice(low, eighth, slots, "soft", 0.15), seconds))
    post = "aecho=0.8:0.6:60|120:0.3|0.2"
    if name == "fail":
        post = "lowpass=f=1800," + post
    if name == "trophy":
        sparkle = "0.05*sin(2*PI*(2400+800*sin(2*PI*7*t))*t)*exp(-2*abs(t-%s))" % num(
            eighth * 4)
        sources.append(src(sparkle, seconds))
    return mix(sources, post=post, seconds=seconds), 2


# ---------------------------------------------------------------- noises and voices


def click(seconds, opts, loop):
    e = "(random(7)*2-1)*exp(-t*700)*0.7+sin(2*PI*2300*t)*exp(-t*160)*0.45+sin(2*PI*1200*t)*exp(-t*220)*0.3"
    return mix([src(e, seconds)], post="highpass=f=400", seconds=seconds), 1


def puff(seconds, opts, loop):
    # noise whose low-pass closes as the puff dies away, over a soft thump
    e = ("st(0,ld(0)+(0.02+0.25*exp(-t*7))*((random(8)*2-1)-ld(0)));"
         "ld(0)*2.2*min(1,t*150)*exp(-t*7)+0.35*sin(2*PI*(70*t+1.5*(1-exp(-t*25))))*exp(-t*14)")
    return mix([src(e, seconds)], post="aecho=0.7:0.4:40:0.3", seconds=seconds), 1


def whoosh(seconds, opts, loop):
    d = num(seconds)
    e = ("st(1,pow(sin(PI*t/%s),2));"
         "st(0,ld(0)+(0.01+0.3*ld(1))*((random(7)*2-1)-ld(0)));"
         "st(2,ld(2)+(0.01+0.3*ld(1))*(ld(0)-ld(2)));"
         "ld(2)*3.5*ld(1)" % d)
    # the second channel lags a little so the clouds seem to sweep across
    return mix([src(e, seconds) + ",aformat=channel_layouts=mono,pan=stereo|c0=c0|c1=c0,"
                "adelay=0|35"], seconds=seconds), 2


def formant_weight(freq_expr, formants):
    return "+".join("%s/(1+pow((%s-%s)/%s,2))" % (num(g), freq_expr, num(f), num(b)) for f, b, g in formants)


def voiced(f0_expr, formants, harmonics, amp_expr, noise=0.0):
    """A vowel: harmonics of f0 (integrated into a phase) weighted by the vowel's formants."""
    parts = []
    for k in range(1, harmonics + 1):
        w = formant_weight("%d*ld(1)" % k, formants)
        parts.append("(%s)*sin(2*PI*%d*ld(0))" % (w, k))
    e = "st(1,%s);st(0,ld(0)+ld(1)/%d);(%s)*(%s)" % (f0_expr, SR, amp_expr, "+".join(parts))
    if noise:
        e += "+%s*(random(9)*2-1)*(%s)" % (num(noise), amp_expr)
    return e


VOWEL_A_HIGH = [(950, 120, 1.0), (1450, 150, 0.6), (2950, 250, 0.25)]
VOWEL_A_LOW = [(750, 110, 1.0), (1150, 130, 0.55), (2500, 220, 0.2)]
VOWEL_AW = [(620, 130, 1.0), (1000, 160, 0.6), (2400, 300, 0.15)]
VOWEL_OO = [(330, 80, 1.0), (820, 120, 0.45), (2400, 300, 0.08)]


def scream(seconds, opts, loop):
    high = opts.get("pitch", "high") == "high"
    d = num(seconds)
    if high:
        f0 = "(560+360*min(1,t*6)-200*pow(t/%s,3))*(1+0.05*sin(2*PI*7*t))" % d
        e = voiced(f0, VOWEL_A_HIGH, 10, "min(1,t*25)*min(1,(%s-t)*5)*0.22" % d, noise=0.05)
    else:
        f0 = "(290+190*min(1,t*5)-120*pow(t/%s,3))*(1+0.045*sin(2*PI*6*t))" % d
        e = voiced(f0, VOWEL_A_LOW, 16, "min(1,t*25)*min(1,(%s-t)*5)*0.2" % d, noise=0.06)
    return mix([src(e, seconds)], post="aecho=0.8:0.4:50:0.25", seconds=seconds), 1


def roar(seconds, opts, loop):
    # a low growl that swells and fades, then a breath; loops seamlessly since the clock wraps
    d = num(seconds)
    clock = "mod(t,%s)" % d
    f0 = "(88+30*sin(PI*%s/%s)+10*sin(2*PI*29*t))" % (clock, d)
    amp = "pow(sin(PI*min(1,%s/(0.7*%s))),0.6)*(0.75+0.25*sin(2*PI*27*t))*0.2" % (clock, d)
    e = voiced(f0, VOWEL_AW, 24, amp, noise=0.12)
    breath = ("st(0,ld(0)+0.05*((random(8)*2-1)-ld(0)));"
              "ld(0)*1.5*pow(sin(PI*max(0,(mod(t,%s)-0.7*%s)/(0.3*%s))),2)" % (d, d, d))
    return mix([src(e, seconds), src(breath, seconds)], post="lowpass=f=2600,aecho=0.8:0.5:70|140:0.3|0.15",
               seconds=seconds), 1


def moan(seconds, opts, loop):
    d = num(seconds)
    clock = "mod(t,%s)" % d
    f0 = "(98-14*%s/%s)*(1+0.02*sin(2*PI*4*t))" % (clock, d)
    amp = "pow(sin(PI*%s/%s),2)*0.3" % (clock, d)
    e = voiced(f0, VOWEL_OO, 14, amp, noise=0.04)
    return mix([src(e, seconds)], post="aecho=0.8:0.7:180|330:0.35|0.25", seconds=seconds), 1


def choke(seconds, opts, loop):
    # three short coughs and a gasp, a girl's voice; one period of the loop
    d = seconds
    coughs = [0.05, 0.42, 0.78]
    e_parts = []
    for c in coughs:
        e_parts.append("exp(-abs(t-%s)*40)*gte(t,%s)" % (num(c + 0.02), num(c)))
    env = "(" + "+".join(e_parts) + ")"
    cough = ("st(3,%s);st(0,ld(0)+0.25*((random(8)*2-1)-ld(0)));"
             "st(2,ld(2)+0.25*(ld(0)-ld(2)));ld(3)*(1.8*ld(2)+0.25*sin(2*PI*420*t)*sin(2*PI*840*t))" % env)
    gasp_at = num(d * 0.62)
    gasp = "(random(9)*2-1)*0.12*exp(-pow((t-%s)/0.14,2))" % gasp_at
    return mix([src(cough, seconds), src(gasp, seconds) + ",highpass=f=1500"], post="highpass=f=200",
               seconds=seconds), 1


def bubbles(seconds, opts, loop):
    rnd = random.Random(int(opts.get("seed", 7)))
    slot = 0.06
    slots = int(seconds / slot)
    start = [0.0] * slots
    freq = [0.0] * slots
    t = 0.0
    while True:
        t += rnd.uniform(0.12, 0.45)
        i = int(t / slot)
        if i >= slots - 1:
            break
        f = rnd.uniform(350, 900)
        for j in range(i, min(slots, i + 2)):
            start[j] = i * slot
            freq[j] = f
    blip = ("st(1,min(%d,floor(t/%s)));st(2,t-%s);st(3,%s);"
            "gt(ld(3),0)*sin(2*PI*(ld(3)*ld(2)+ld(3)*9*ld(2)*ld(2)))*exp(-ld(2)*45)*min(1,ld(2)*400)*0.35" % (
                slots - 1, num(slot), tree(start, "ld(1)"), tree(freq, "ld(1)")))
    rumble = "st(0,ld(0)+0.004*((random(8)*2-1)-ld(0)));ld(0)*6"
    return mix([src(blip, seconds), src(rumble, seconds)], post="aecho=0.8:0.6:90:0.3", seconds=seconds), 1


def rock(seconds, opts, loop):
    d = num(seconds)
    # crackles that grow denser as the stone spreads, a rising rumble and a final thud
    crack = ("st(1,floor(t*90));st(2,t-ld(1)/90);"
             "if(not(eq(ld(1),ld(6))),st(6,ld(1))*0+st(5,random(9))*0,0);"
             "lt(ld(5),0.12+0.5*t/%s)*(random(7)*2-1)*exp(-ld(2)*500)*0.9" % d)
    rumble = "st(0,ld(0)+0.01*((random(8)*2-1)-ld(0)));ld(0)*8*min(1,t/%s)*min(1,(%s-t)*4)" % (d, d)
    thud_at = num(seconds * 0.75)
    thud = "gte(t,%s)*sin(2*PI*(60*(t-%s)))*exp(-(t-%s)*9)*0.6" % (thud_at, thud_at, thud_at)
    return mix([src(crack, seconds) + ",highpass=f=800", src(rumble, seconds), src(thud, seconds)],
               post="aecho=0.8:0.4:40:0.3", seconds=seconds), 1


def pin(seconds, opts, loop):
    # metal sliding out of its hole, the pop when it comes free, and the pin ringing
    scrape = ("st(0,ld(0)+0.5*((random(8)*2-1)-ld(0)));"
              "(random(8)*2-1-ld(0))*lt(t,0.2)*min(1,t*60)*(0.5+0.5*sin(2*PI*60*t))*0.5")
    ring = ("gte(t,0.17)*(0.35*sin(2*PI*2350*(t-0.17))*exp(-(t-0.17)*9)"
            "+0.2*sin(2*PI*3920*(t-0.17))*exp(-(t-0.17)*13)+0.12*sin(2*PI*5610*(t-0.17))*exp(-(t-0.17)*17))")
    pop = "gte(t,0.16)*sin(2*PI*(220*(t-0.16)+12*(1-exp(-(t-0.16)*40))))*exp(-(t-0.16)*35)*0.6"
    return mix([src(scrape, seconds) + ",highpass=f=2500", src(ring, seconds), src(pop, seconds)],
               seconds=seconds), 1


def knocks(seconds, opts, loop):
    # two hammer knocks on wood and a bright chime: something has just been built
    knock = ("st(1,if(lt(t,0.22),t,t-0.22));"
             "(sin(2*PI*180*ld(1))*0.6+(random(7)*2-1)*0.4*exp(-ld(1)*120))*exp(-ld(1)*30)")
    notes = [(0, 1, note_hz("E5"), 1.0), (1, 1, note_hz("G5"), 1.0), (2, 6, note_hz("C6"), 1.0)]
    chime = sequence_voice(notes, 0.1, 12, "bell", 0.3)
    return mix([src(knock, seconds) + ",lowpass=f=3000", src(chime, seconds) + ",adelay=450"],
               post="aecho=0.8:0.5:60:0.3", seconds=seconds), 1


def voice(seconds, opts, loop):
    text = opts.get("text", "")
    if not text or "'" in text or ":" in text or "\\" in text:
        raise RecipeError("voice needs text= without quotes, colons or backslashes")
    who = opts.get("voice", "kal16")
    pitch = float(opts.get("pitch", 1.0))
    rate = 16000 if who != "kal" else 8000
    graph = ("flite=text='%s':voice=%s,aresample=%d,asetrate=%d,aresample=%d,"
             "highpass=f=120,volume=%s[v]" % (text, who, rate, round(rate * pitch), SR, num(float(opts.get("gain", 2.0)))))
    return graph + ";\n" + "[v]aecho=0.8:0.3:40:0.2,apad=whole_len=%d,atrim=end_sample=%d,alimiter=limit=0.9:level=0[out]" % (
        round(seconds * SR), round(seconds * SR)), 1


RECIPES = {
    "music": music,
    "jingle": jingle,
    "click": click,
    "puff": puff,
    "whoosh": whoosh,
    "scream": scream,
    "roar": roar,
    "moan": moan,
    "choke": choke,
    "bubbles": bubbles,
    "rock": rock,
    "pin": pin,
    "knocks": knocks,
    "voice": voice,
}


def graph(recipe, seconds, opts, loop):
    """The filter graph (output [out]) and channel count of one sound."""
    if recipe not in RECIPES:
        raise RecipeError("unknown recipe '%s' (known: %s)" % (recipe, ", ".join(sorted(RECIPES))))
    if not (0.02 <= seconds <= 120):
        raise RecipeError("length %s s is out of range (0.02 to 120)" % seconds)
    return RECIPES[recipe](seconds, opts, loop)


def parse_options(text):
    """'seed=3 mood=bright text=Ho ho ho' -> dict; a value runs until the next key=."""
    opts = {}
    key = None
    for word in text.split():
        if "=" in word and word.split("=", 1)[0].isidentifier():
            key, value = word.split("=", 1)
            opts[key] = value
        elif key is not None:
            opts[key] += " " + word
        else:
            raise RecipeError("option '%s' is not key=value" % word)
    return opts
