#!/usr/bin/env python3
"""Writes the expected copy forms and WCAG contrast of a table of colours, computed here on
their own: HSL from CSS Color 4's conversion in exact fractions, checked against Python's
colorsys; the contrast from WCAG 2's definition of relative luminance.

Usage: cssforms_reference.py OUTPUT
One line per colour, fields separated by '|':
  value|#rrggbb|rgb()|hsl()|0xRRGGBB|QColor()|ratio to white|ratio to black|level white|level black
"""
import colorsys
import math
import random
import sys
from fractions import Fraction


def css_round(x):
    """CSS rounds to the nearest integer, a half toward +infinity."""
    return math.floor(x + Fraction(1, 2))


def hsl_exact(r, g, b):
    red, green, blue = Fraction(r, 255), Fraction(g, 255), Fraction(b, 255)
    high, low = max(red, green, blue), min(red, green, blue)
    light = (high + low) / 2
    d = high - low
    hue = Fraction(0)
    sat = Fraction(0)
    if d != 0:
        sat = Fraction(0) if light in (0, 1) else (high - light) / min(light, 1 - light)
        if high == red:
            hue = (green - blue) / d + (6 if green < blue else 0)
        elif high == green:
            hue = (blue - red) / d + 2
        else:
            hue = (red - green) / d + 4
        hue *= 60
    # The same colour through colorsys, to within floating-point error.
    h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
    assert abs(l - float(light)) < 1e-9 and abs(s - float(sat)) < 1e-9, (r, g, b)
    assert d == 0 or min(abs(h * 360 - float(hue)), 360 - abs(h * 360 - float(hue))) < 1e-7, (r, g, b)
    return hue, sat * 100, light * 100


def hsl_text(r, g, b):
    hue, sat, light = hsl_exact(r, g, b)
    return "hsl(%d, %d%%, %d%%)" % (css_round(hue) % 360, css_round(sat), css_round(light))


def luminance(r, g, b):
    def linear(v):
        c = v / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def ratio(a, b):
    la, lb = luminance(*a), luminance(*b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def level(x):
    return "AAA" if x >= 7 else "AA" if x >= 4.5 else "AA-large" if x >= 3 else "none"


def colours():
    picked = set()
    steps = (0, 1, 2, 17, 39, 41, 64, 85, 127, 128, 170, 200, 254, 255)
    picked.update((r, g, b) for r in steps for g in steps for b in steps)
    picked.update((v, v, v) for v in range(256))
    rng = random.Random(20260416)
    picked.update((rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(3000))
    # Exact halves, where the rounding rule decides: saturation depends on the largest and
    # smallest channel, the hue on the middle one's place between them.
    for high in range(256):
        for low in range(high):
            _, sat, _ = hsl_exact(high, low, low)
            if sat.denominator == 2:
                picked.add((high, low, low))
    for d in range(1, 256):
        for offset in range(d + 1):
            if Fraction(60 * offset, d).denominator == 2:
                picked.update({(d, offset, 0), (offset, 0, d), (0, d, offset)})
    return sorted(picked)


def main():
    with open(sys.argv[1], "w") as out:
        for r, g, b in colours():
            white = ratio((r, g, b), (255, 255, 255))
            black = ratio((r, g, b), (0, 0, 0))
            out.write("|".join([
                str(r + 256 * g + 65536 * b),
                "#%02x%02x%02x" % (r, g, b),
                "rgb(%d, %d, %d)" % (r, g, b),
                hsl_text(r, g, b),
                "0x%02X%02X%02X" % (r, g, b),
                "QColor(%d, %d, %d)" % (r, g, b),
                repr(white), repr(black), level(white), level(black),
            ]) + "\n")


if __name__ == "__main__":
    main()
