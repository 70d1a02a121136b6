#!/usr/bin/env python3
"""Derives the expected angles of one animation step with exact rational
arithmetic, rounding to nearest-even at each stage:

  extended: rate to 64 bits, product and sum to 64 bits, result to 24 bits
  double:   rate, product and sum to 53 bits, result to 24 bits
  single:   rate, product and sum to 24 bits

Usage: derive_angles.py AX AY AZ DELTA   (angles as hex floats or decimals;
                                         X and Y turn at 1/15, Z at 1/10)
       derive_angles.py --search         (steps where the precisions disagree)
"""
from fractions import Fraction
import random
import sys


def round_bits(x, bits):
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    scale = Fraction(2) ** (bits - 1 - e)
    m = x * scale
    q, r = divmod(m.numerator, m.denominator)
    if 2 * r > m.denominator or (2 * r == m.denominator and q % 2 == 1):
        q += 1
    return sign * Fraction(q) / scale


def step(angle, delta, denominator, bits):
    rate = round_bits(Fraction(1, denominator), bits)
    product = round_bits(delta * rate, bits)
    total = round_bits(angle + product, bits)
    result = round_bits(total, 24)
    return Fraction(0) if result >= 360 else result


def hexfloat(x):
    return float(x).hex()


def main():
    if sys.argv[1:] == ["--search"]:
        rnd = random.Random(7)
        found = 0
        while found < 12:
            angle = round_bits(Fraction(rnd.uniform(0, 360)), 24)
            delta = rnd.choice([rnd.randint(1, 50), rnd.randint(1, 5000)])
            den = rnd.choice([15, 10])
            e, d, s = (step(angle, delta, den, b) for b in (64, 53, 24))
            if e != d and e != s:
                print(hexfloat(angle), delta, den, "ext", hexfloat(e), "dbl", hexfloat(d),
                      "sgl", hexfloat(s))
                found += 1
        return
    angles = [Fraction(float.fromhex(a)) if "0x" in a else Fraction(a) for a in sys.argv[1:4]]
    delta = int(sys.argv[4])
    for bits, name in ((64, "extended"), (53, "double"), (24, "single")):
        results = (step(a, delta, den, bits) for a, den in zip(angles, (15, 15, 10)))
        print(name, " ".join(hexfloat(r) for r in results))


main()
