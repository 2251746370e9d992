#!/usr/bin/env python3
"""Writes the expected CSS Color 4 readings and coordinates of a table of colour texts and
colours, computed here on their own from CSS Color 4's definitions: the sRGB and Display P3
matrices derived from their primaries and D65 white, the sRGB transfer function, CIE Lab on D50
through the Bradford adaptation, OKLab's published matrices, HSL and HWB, and the gamut mapping
by OKLCH chroma reduction (deltaEOK, JND 0.02) with clipping.

Usage: csscolour_reference.py READINGS COORDINATES
READINGS, one line per text:      text|expected|alpha dropped|gamut mapped
  expected is the colour value red + 256 * green + 65536 * blue, or "none" for no colour.
COORDINATES, one line per colour: value|L a b (Lab D50)|L a b (OKLab)|h w b (HWB)|name|exact
"""
import math
import random
import sys

# ---- Spaces ------------------------------------------------------------------------------------


def mat_mul(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def inverse(m):
    a, b, c = m[0]
    d, e, f = m[1]
    g, h, i = m[2]
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]


def xyz_of(x, y):
    return [x / y, 1.0, (1 - x - y) / y]


def rgb_to_xyz_matrix(primaries, white):
    """The matrix from linear RGB to XYZ whose primaries sum to the white point."""
    columns = [xyz_of(x, y) for x, y in primaries]
    m = [[columns[j][i] for j in range(3)] for i in range(3)]
    scale = mat_mul(inverse(m), xyz_of(*white))
    return [[m[i][j] * scale[j] for j in range(3)] for i in range(3)]


D65 = (0.3127, 0.3290)
D50 = (0.3457, 0.3585)
SRGB_TO_XYZ = rgb_to_xyz_matrix([(0.64, 0.33), (0.30, 0.60), (0.15, 0.06)], D65)
XYZ_TO_SRGB = inverse(SRGB_TO_XYZ)
P3_TO_XYZ = rgb_to_xyz_matrix([(0.680, 0.320), (0.265, 0.690), (0.150, 0.060)], D65)

# Bradford's cone response, and the adaptation between D65 and D50 built from it.
BRADFORD = [[0.8951, 0.2664, -0.1614], [-0.7502, 1.7135, 0.0367], [0.0389, -0.0685, 1.0296]]


def adaptation(source, target):
    s = mat_mul(BRADFORD, xyz_of(*source))
    t = mat_mul(BRADFORD, xyz_of(*target))
    scale = [[t[0] / s[0], 0, 0], [0, t[1] / s[1], 0], [0, 0, t[2] / s[2]]]
    inv = inverse(BRADFORD)
    step = [[sum(scale[i][k] * BRADFORD[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return [[sum(inv[i][k] * step[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


D65_TO_D50 = adaptation(D65, D50)
D50_TO_D65 = adaptation(D50, D65)

# OKLab, as CSS Color 4 publishes its matrices (XYZ on D65).
XYZ_TO_LMS = [[0.8190224379967030, 0.3619062600528904, -0.1288737815209879],
              [0.0329836539323885, 0.9292868615863434, 0.0361446663506424],
              [0.0481771893596242, 0.2642395317527308, 0.6335478284694309]]
LMS_TO_OKLAB = [[0.2104542683093140, 0.7936177747023054, -0.0040720430116193],
                [1.9779985324311684, -2.4285922420485799, 0.4505937096174110],
                [0.0259040424655478, 0.7827717124575296, -0.8086757549230774]]
LMS_TO_XYZ = inverse(XYZ_TO_LMS)
OKLAB_TO_LMS = inverse(LMS_TO_OKLAB)


def decode(v):
    a = abs(v)
    return v / 12.92 if a <= 0.04045 else math.copysign(((a + 0.055) / 1.055) ** 2.4, v)


def encode(v):
    a = abs(v)
    return v * 12.92 if a <= 0.0031308 else math.copysign(1.055 * a ** (1 / 2.4) - 0.055, v)


def srgb_to_xyz(rgb):
    return mat_mul(SRGB_TO_XYZ, [decode(v) for v in rgb])


def xyz_to_srgb(xyz):
    return [encode(v) for v in mat_mul(XYZ_TO_SRGB, xyz)]


KAPPA = 24389 / 27
EPS = 216 / 24389
D50_WHITE = xyz_of(*D50)


def xyz_to_lab(xyz):
    x = mat_mul(D65_TO_D50, xyz)
    f = [math.copysign(abs(v / w) ** (1 / 3), v) if v / w > EPS else (KAPPA * v / w + 16) / 116
         for v, w in zip(x, D50_WHITE)]
    return [116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])]


def lab_to_xyz(lab):
    L, a, b = lab
    f1 = (L + 16) / 116
    f0 = a / 500 + f1
    f2 = f1 - b / 200
    x = f0 ** 3 if f0 ** 3 > EPS else (116 * f0 - 16) / KAPPA
    y = ((L + 16) / 116) ** 3 if L > KAPPA * EPS else L / KAPPA
    z = f2 ** 3 if f2 ** 3 > EPS else (116 * f2 - 16) / KAPPA
    return mat_mul(D50_TO_D65, [x * D50_WHITE[0], y * D50_WHITE[1], z * D50_WHITE[2]])


def cbrt(v):
    return math.copysign(abs(v) ** (1 / 3), v)


def xyz_to_oklab(xyz):
    return mat_mul(LMS_TO_OKLAB, [cbrt(v) for v in mat_mul(XYZ_TO_LMS, xyz)])


def oklab_to_xyz(lab):
    return mat_mul(LMS_TO_XYZ, [v ** 3 for v in mat_mul(OKLAB_TO_LMS, lab)])


def to_polar(lab):
    h = math.degrees(math.atan2(lab[2], lab[1])) % 360
    return [lab[0], math.hypot(lab[1], lab[2]), h]


def to_rect(lch):
    return [lch[0], lch[1] * math.cos(math.radians(lch[2])), lch[1] * math.sin(math.radians(lch[2]))]


def hsl_to_srgb(h, s, l):
    h %= 360

    def f(n):
        k = (n + h / 30) % 12
        a = s * min(l, 1 - l)
        return l - a * max(-1, min(k - 3, 9 - k, 1))
    return [f(0), f(8), f(4)]


def hwb_to_srgb(h, w, b):
    if w + b >= 1:
        g = w / (w + b)
        return [g, g, g]
    return [v * (1 - w - b) + w for v in hsl_to_srgb(h, 1, 0.5)]

# ---- Gamut mapping -----------------------------------------------------------------------------


def in_gamut(rgb):
    return all(-1e-6 <= v <= 1 + 1e-6 for v in rgb)


def clip(rgb):
    return [min(max(v, 0.0), 1.0) for v in rgb]


def delta_eok(one, two):
    return math.sqrt(sum((p - q) ** 2 for p, q in zip(one, two)))


def srgb_to_oklab(rgb):
    return xyz_to_oklab(srgb_to_xyz(rgb))


def oklab_to_srgb(lab):
    return xyz_to_srgb(oklab_to_xyz(lab))


def gamut_map(rgb, oklab):
    """CSS Color 4's binary search on OKLCH chroma, into sRGB."""
    if oklab[0] >= 1:
        return [1.0, 1.0, 1.0]
    if oklab[0] <= 0:
        return [0.0, 0.0, 0.0]
    if in_gamut(rgb):
        return rgb
    jnd, epsilon = 0.02, 0.0001
    current = to_polar(oklab)
    low, high, low_in_gamut = 0.0, current[1], True
    clipped = clip(rgb)
    if delta_eok(srgb_to_oklab(clipped), oklab) < jnd:
        return clipped
    while high - low > epsilon:
        chroma = (low + high) / 2
        current[1] = chroma
        lab = to_rect(current)
        rgb_now = oklab_to_srgb(lab)
        if low_in_gamut and in_gamut(rgb_now):
            low = chroma
            continue
        clipped = clip(rgb_now)
        e = delta_eok(srgb_to_oklab(clipped), lab)
        if e < jnd:
            if jnd - e < epsilon:
                return clipped
            low_in_gamut = False
            low = chroma
        else:
            high = chroma
    return clipped

NAMES = """
aliceblue f0f8ff antiquewhite faebd7 aqua 00ffff aquamarine 7fffd4 azure f0ffff beige f5f5dc
bisque ffe4c4 black 000000 blanchedalmond ffebcd blue 0000ff blueviolet 8a2be2 brown a52a2a
burlywood deb887 cadetblue 5f9ea0 chartreuse 7fff00 chocolate d2691e coral ff7f50
cornflowerblue 6495ed cornsilk fff8dc crimson dc143c cyan 00ffff darkblue 00008b darkcyan 008b8b
darkgoldenrod b8860b darkgray a9a9a9 darkgreen 006400 darkgrey a9a9a9 darkkhaki bdb76b
darkmagenta 8b008b darkolivegreen 556b2f darkorange ff8c00 darkorchid 9932cc darkred 8b0000
darksalmon e9967a darkseagreen 8fbc8f darkslateblue 483d8b darkslategray 2f4f4f
darkslategrey 2f4f4f darkturquoise 00ced1 darkviolet 9400d3 deeppink ff1493 deepskyblue 00bfff
dimgray 696969 dimgrey 696969 dodgerblue 1e90ff firebrick b22222 floralwhite fffaf0
forestgreen 228b22 fuchsia ff00ff gainsboro dcdcdc ghostwhite f8f8ff gold ffd700 goldenrod daa520
gray 808080 green 008000 greenyellow adff2f grey 808080 honeydew f0fff0 hotpink ff69b4
indianred cd5c5c indigo 4b0082 ivory fffff0 khaki f0e68c lavender e6e6fa lavenderblush fff0f5
lawngreen 7cfc00 lemonchiffon fffacd lightblue add8e6 lightcoral f08080 lightcyan e0ffff
lightgoldenrodyellow fafad2 lightgray d3d3d3 lightgreen 90ee90 lightgrey d3d3d3 lightpink ffb6c1
lightsalmon ffa07a lightseagreen 20b2aa lightskyblue 87cefa lightslategray 778899
lightslategrey 778899 lightsteelblue b0c4de lightyellow ffffe0 lime 00ff00 limegreen 32cd32
linen faf0e6 magenta ff00ff maroon 800000 mediumaquamarine 66cdaa mediumblue 0000cd
mediumorchid ba55d3 mediumpurple 9370db mediumseagreen 3cb371 mediumslateblue 7b68ee
mediumspringgreen 00fa9a mediumturquoise 48d1cc mediumvioletred c71585 midnightblue 191970
mintcream f5fffa mistyrose ffe4e1 moccasin ffe4b5 navajowhite ffdead navy 000080 oldlace fdf5e6
olive 808000 olivedrab 6b8e23 orange ffa500 orangered ff4500 orchid da70d6 palegoldenrod eee8aa
palegreen 98fb98 paleturquoise afeeee palevioletred db7093 papayawhip ffefd5 peachpuff ffdab9
peru cd853f pink ffc0cb plum dda0dd powderblue b0e0e6 purple 800080 rebeccapurple 663399 red ff0000
rosybrown bc8f8f royalblue 4169e1 saddlebrown 8b4513 salmon fa8072 sandybrown f4a460
seagreen 2e8b57 seashell fff5ee sienna a0522d silver c0c0c0 skyblue 87ceeb slateblue 6a5acd
slategray 708090 slategrey 708090 snow fffafa springgreen 00ff7f steelblue 4682b4 tan d2b48c
teal 008080 thistle d8bfd8 tomato ff6347 turquoise 40e0d0 violet ee82ee wheat f5deb3 white ffffff
whitesmoke f5f5f5 yellow ffff00 yellowgreen 9acd32
""".split()
NAMED = [(NAMES[i], int(NAMES[i + 1], 16)) for i in range(0, len(NAMES), 2)]


def nearest_name(rgb):
    """The exact name first in alphabetical order, else the nearest by OKLab distance."""
    r, g, b = rgb
    for name, hexa in sorted(NAMED):
        if hexa == (r << 16) | (g << 8) | b:
            return name, True
    own = srgb_to_oklab([r / 255, g / 255, b / 255])
    best = None
    for name, hexa in sorted(NAMED):
        place = srgb_to_oklab([(hexa >> 16) / 255, ((hexa >> 8) & 255) / 255, (hexa & 255) / 255])
        distance = delta_eok(place, own)
        if best is None or distance < best[0]:
            best = (distance, name)
    return best[1], False


# ---- Expected readings -------------------------------------------------------------------------


class Ambiguous(Exception):
    """A channel lies within rounding noise of a half step, where two sound implementations may
    round apart; such a text is left out of the table."""


def eight_bits(rgb):
    out = []
    for v in clip(rgb):
        x = v * 255
        if abs(x - math.floor(x) - 0.5) < 1e-6:
            raise Ambiguous()
        out.append(int(math.floor(x + 0.5)))
    return out[0] + 256 * out[1] + 65536 * out[2]


def outside_half_step(rgb):
    return any(v < -0.5 / 255 or v > 1 + 0.5 / 255 for v in rgb)


def mapped(rgb, oklab=None):
    oklab = oklab if oklab is not None else srgb_to_oklab(rgb)
    flag = outside_half_step(rgb)
    if flag and min(abs(v + 0.5 / 255) for v in rgb) < 1e-7:
        raise Ambiguous()
    return eight_bits(gamut_map(rgb, oklab)), flag


def fmt(v):
    return ("%.6f" % v).rstrip("0").rstrip(".") if not float(v).is_integer() else "%d" % v


def readings(rng):
    rows = []

    def add(text, rgb_or_value, alpha=1.0, flag=False):
        rows.append((text, rgb_or_value, alpha < 1, flag))

    def add_mapped(text, rgb, oklab=None, alpha=1.0):
        try:
            value, flag = mapped(rgb, oklab)
        except Ambiguous:
            return
        add(text, value, alpha, flag)

    def add_exact(text, rgb, alpha=1.0):
        try:
            add(text, eight_bits(rgb), alpha)
        except Ambiguous:
            pass

    # Each value is drawn, written with six decimals, and the colour computed from the value as
    # written.
    def q(v):
        return float(fmt(v))

    for _ in range(600):
        L, a, b = q(rng.uniform(-5, 105)), q(rng.uniform(-140, 140)), q(rng.uniform(-140, 140))
        xyz = lab_to_xyz([min(max(L, 0), 100), a, b])
        add_mapped("lab(%s %s %s)" % (fmt(L), fmt(a), fmt(b)), xyz_to_srgb(xyz), xyz_to_oklab(xyz))
        C, h = q(rng.uniform(-5, 160)), q(rng.uniform(-400, 800))
        xyz = lab_to_xyz(to_rect([min(max(L, 0), 100), max(C, 0), h]))
        add_mapped("lch(%s%% %s %sdeg)" % (fmt(L), fmt(C), fmt(h)), xyz_to_srgb(xyz), xyz_to_oklab(xyz))
    for _ in range(600):
        L, a, b = q(rng.uniform(-0.05, 1.05)), q(rng.uniform(-0.45, 0.45)), q(rng.uniform(-0.45, 0.45))
        lab = [min(max(L, 0), 1), a, b]
        add_mapped("oklab(%s %s %s)" % (fmt(L), fmt(a), fmt(b)), oklab_to_srgb(lab), lab)
        percent_l, percent_c, h = q(L * 100), q(rng.uniform(0, 112)), q(rng.uniform(0, 360))
        lab = to_rect([min(max(percent_l / 100, 0), 1), percent_c / 100 * 0.4, h])
        alpha = rng.choice([1, 1, 0.5, 0])
        add_mapped("OKLCH(%s%% %s%% %s / %s)" % (fmt(percent_l), fmt(percent_c), fmt(h), fmt(alpha)),
                   oklab_to_srgb(lab), lab, alpha)
    for _ in range(400):
        v = [q(rng.uniform(-0.2, 1.2)) for _ in range(3)]
        add_mapped("color(srgb %s %s %s)" % tuple(fmt(x) for x in v), v)
        add_mapped("color(srgb-linear %s %s %s)" % tuple(fmt(x) for x in v), [encode(x) for x in v])
        p3 = xyz_to_srgb(mat_mul(P3_TO_XYZ, [decode(x) for x in v]))
        add_mapped("color(display-p3 %s %s %s)" % tuple(fmt(x) for x in v), p3)
    for _ in range(400):
        h, s, l = q(rng.uniform(-360, 720)), q(rng.uniform(0, 100)), q(rng.uniform(0, 100))
        add_exact("hsl(%s, %s%%, %s%%)" % (fmt(h), fmt(s), fmt(l)), hsl_to_srgb(h, s / 100, l / 100))
        turns = q(h / 360)
        add_exact("hsla(%sturn %s %s / 50%%)" % (fmt(turns), fmt(s), fmt(l)),
                  hsl_to_srgb(turns * 360, s / 100, l / 100), 0.5)
        w, b = q(rng.uniform(0, 70)), q(rng.uniform(0, 70))
        radians = q(math.radians(h))
        add_exact("hwb(%srad %s%% %s%%)" % (fmt(radians), fmt(w), fmt(b)),
                  hwb_to_srgb(math.degrees(radians), min(w, 100) / 100, min(b, 100) / 100))
        r, g, bl = (q(rng.uniform(-20, 280)) for _ in range(3))
        add_exact("rgb(%s %s %s)" % (fmt(r), fmt(g), fmt(bl)), [min(max(x, 0), 255) / 255 for x in (r, g, bl)])
        pr, pg, pb = q(r / 2.55), q(g / 2.55), q(bl / 2.55)
        add_exact("rgba(%s%%, %s%%, %s%%, 0.25)" % (fmt(pr), fmt(pg), fmt(pb)),
                  [min(max(x, 0), 100) / 100 for x in (pr, pg, pb)], 0.25)
    return rows


def coordinates(rng):
    picked = set()
    steps = (0, 1, 2, 17, 39, 64, 85, 127, 128, 170, 200, 254, 255)
    picked.update((r, g, b) for r in steps for g in steps for b in steps)
    picked.update((v, v, v) for v in range(256))
    picked.update((rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(3000))
    rows = []
    for r, g, b in sorted(picked):
        rgb = [r / 255, g / 255, b / 255]
        xyz = srgb_to_xyz(rgb)
        lab, ok = xyz_to_lab(xyz), xyz_to_oklab(xyz)
        high, low = max(r, g, b), min(r, g, b)
        d = high - low
        hue = 0.0
        if d:
            if high == r:
                hue = ((g - b) / d) % 6
            elif high == g:
                hue = (b - r) / d + 2
            else:
                hue = (r - g) / d + 4
            hue *= 60
        hwb = [hue, low / 2.55, 100 - high / 2.55]
        rows.append((r + 256 * g + 65536 * b, lab, ok, hwb, nearest_name((r, g, b))))
    return rows


def main():
    rng = random.Random(20261217)
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        for text, value, alpha, flag in readings(rng):
            out.write("%s|%d|%d|%d\n" % (text, value, alpha, flag))
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        for value, lab, ok, hwb, (name, exact) in coordinates(rng):
            out.write("%d|%s|%s|%s|%s|%d\n" % (value, " ".join("%.9f" % v for v in lab),
                                               " ".join("%.9f" % v for v in ok), " ".join("%.9f" % v for v in hwb),
                                               name, exact))


if __name__ == "__main__":
    main()
