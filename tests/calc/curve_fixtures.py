#!/usr/bin/python3
# Makes the standard-curve fixtures of StandardCurveFitTest.cpp with SciPy (Debian python3-scipy 1.10), a fitting
# implementation independent of the program's. Not run by the build; run it by hand after changing the data:
#     /usr/bin/python3 tests/calc/curve_fixtures.py > /tmp/fixtures.inc
# Every data set is generated from a known curve with a fixed list of relative errors, two wells per level, responses
# rounded to four decimals as a reader gives them.
import math
import numpy as np
from scipy.optimize import curve_fit

ERRORS = [0.031, -0.024, 0.012, -0.037, 0.019, -0.008, 0.027, -0.015, 0.004, -0.029, 0.022, -0.011, 0.035, -0.02,
          0.009, -0.033]


def four(x, a, d, c, b):
    return d + (a - d) / (1 + (x / c) ** b)


def five(x, a, d, c, b, g):
    return d + (a - d) / (1 + (x / c) ** b) ** g


def make(levels, truth, offset=0, zero_response=None):
    wells = []
    for i, x in enumerate(levels):
        for r in range(2):
            e = ERRORS[(offset + 2 * i + r) % len(ERRORS)]
            y = zero_response if (x == 0 and zero_response is not None) else truth(x)
            wells.append((x, round(y * (1 + e), 4)))
    return wells


def weights(ys, weighting):
    ys = np.asarray(ys)
    return {"none": np.ones_like(ys), "1/y": 1 / ys, "1/y2": 1 / ys ** 2}[weighting]


def logistic_fit(wells, weighting, model, start):
    x = np.array([w[0] for w in wells])
    y = np.array([w[1] for w in wells])
    w = weights(y, weighting)
    if model == "4PL":
        f = lambda x, a, d, lc, lb: four(x, a, d, math.e ** lc, math.e ** lb)
        p0 = [start[0], start[1], math.log(start[2]), math.log(start[3])]
    else:
        f = lambda x, a, d, lc, lb, lg: five(x, a, d, math.e ** lc, math.e ** lb, math.e ** lg)
        p0 = [start[0], start[1], math.log(start[2]), math.log(start[3]), math.log(start[4])]
    p, _ = curve_fit(f, x, y, p0=p0, sigma=1 / np.sqrt(w), method="lm", ftol=1e-15, xtol=1e-15, gtol=1e-15,
                     maxfev=200000)
    params = {"a": p[0], "d": p[1], "c": math.exp(p[2]), "b": math.exp(p[3]),
              "g": math.exp(p[4]) if model == "5PL" else 1.0}
    a, d, c, b, g = (params[k] for k in "adcbg")

    def response(v):
        return five(v, a, d, c, b, g)

    def inverse(v):
        q = (a - d) / (v - d)
        if q <= 1:
            return None
        return c * (q ** (1 / g) - 1) ** (1 / b)

    return params, response, inverse, wells


def linear_family(wells, weighting, model):
    used = [(x, y) for x, y in wells if not (model in ("semilog", "loglog") and x == 0)
            and not (model == "loglog" and y <= 0)]
    x = np.array([u[0] for u in used])
    y = np.array([u[1] for u in used])
    w = weights(y, weighting)
    t = x if model == "linear" else np.log10(x)
    z = np.log10(y) if model == "loglog" else y
    A = np.vstack([np.ones_like(t), t]).T * np.sqrt(w)[:, None]
    k0, k1 = np.linalg.lstsq(A, z * np.sqrt(w), rcond=None)[0]

    def response(v):
        if model == "linear":
            return k0 + k1 * v
        if model == "semilog":
            return k0 + k1 * math.log10(v)
        return 10 ** (k0 + k1 * math.log10(v))

    def inverse(v):
        if model == "linear":
            r = (v - k0) / k1
            return r if r >= 0 else None
        if model == "semilog":
            return 10 ** ((v - k0) / k1)
        return 10 ** ((math.log10(v) - k0) / k1) if v > 0 else None

    return {"k0": k0, "k1": k1}, response, inverse, used


def point_to_point(wells):
    levels = sorted({x for x, _ in wells if x > 0})
    means = [np.mean([y for x, y in wells if x == lv]) for lv in levels]
    lx = np.log10(levels)
    rising = means[-1] > means[0]

    def response(v):
        return float(np.interp(math.log10(v), lx, means))

    def inverse(v):
        ys, xs = (means, lx) if rising else (means[::-1], lx[::-1])
        if v < ys[0] or v > ys[-1]:
            return None
        return 10 ** float(np.interp(v, ys, xs))

    return {}, response, inverse, [(x, y) for x, y in wells if x > 0]


def r_squared(response, used):
    y = np.array([u[1] for u in used])
    fitted = np.array([response(u[0]) for u in used])
    return 1 - np.sum((y - fitted) ** 2) / np.sum((y - y.mean()) ** 2)


def sig(v):
    return "std::nullopt" if v is None else f"{v:.4g}"


SETS = {
    "inc4": ([0, 0.5, 1, 2.5, 5, 10, 25, 50], lambda x: four(x, 0.06, 2.9, 9.0, 1.25), 0, None,
             (0.06, 2.9, 9.0, 1.25)),
    "dec4": ([0, 0.05, 0.15, 0.45, 1.35, 4.05], lambda x: four(x, 1.85, 0.12, 0.6, 1.05), 3, None,
             (1.85, 0.12, 0.6, 1.05)),
    "inc5": ([0.78, 1.56, 3.125, 6.25, 12.5, 25, 50, 100], lambda x: five(x, 0.08, 3.1, 18, 1.6, 0.55), 5, None,
             (0.08, 3.1, 18, 1.6, 0.55)),
    "dec5": ([0, 0.1, 0.3, 0.9, 2.7, 8.1, 24.3], lambda x: five(x, 2.2, 0.15, 1.5, 0.9, 1.8), 7, None,
             (2.2, 0.15, 1.5, 0.9, 1.8)),
    "lin": ([0, 5, 10, 20, 40, 80], lambda x: 0.04 + 0.021 * x, 2, None, None),
    "lindec": ([0, 2, 4, 8, 16], lambda x: 1.6 - 0.08 * x, 9, None, None),
    "semi": ([0, 1, 3, 10, 30, 100, 300], lambda x: 0.12 + 0.55 * math.log10(x) if x > 0 else 0, 4, 0.03, None),
    "semidec": ([0.5, 2, 8, 32, 128], lambda x: 1.9 - 0.7 * math.log10(x), 11, None, None),
    "loglog": ([0, 2, 4, 8, 16, 32, 64], lambda x: 10 ** (-1.3 + 0.8 * math.log10(x)) if x > 0 else 0, 6, 0.01, None),
    "loglogdec": ([1, 3, 9, 27, 81], lambda x: 10 ** (0.2 - 0.45 * math.log10(x)), 13, None, None),
}

CASES = [
    ("inc4", "4PL", "none"), ("inc4", "4PL", "1/y2"), ("dec4", "4PL", "none"), ("dec4", "4PL", "1/y"),
    ("inc5", "5PL", "none"), ("inc5", "5PL", "1/y"), ("dec5", "5PL", "none"), ("dec5", "5PL", "1/y2"),
    ("lin", "linear", "none"), ("lin", "linear", "1/y"), ("lindec", "linear", "none"), ("lindec", "linear", "1/y2"),
    ("semi", "semilog", "none"), ("semi", "semilog", "1/y"), ("semidec", "semilog", "1/y2"),
    ("loglog", "loglog", "none"), ("loglog", "loglog", "1/y"), ("loglogdec", "loglog", "none"),
    ("inc4", "p2p", "none"), ("dec4", "p2p", "none"),
]

data = {name: make(levels, truth, offset, zero) for name, (levels, truth, offset, zero, _) in SETS.items()}
for name, wells in data.items():
    print(f"// {name}")
    print(f"const QVector<StandardWell> k_{name} = {{")
    print("    " + ", ".join(f"{{{x:g}, {y:.4f}}}" for x, y in wells))
    print("};")
for name, model, weighting in CASES:
    wells = data[name]
    if model in ("4PL", "5PL"):
        start = SETS[name][4]
        if model == "4PL":
            start = start[:4]
        params, response, inverse, used = logistic_fit(wells, weighting, model, start)
    elif model == "p2p":
        params, response, inverse, used = point_to_point(wells)
    else:
        params, response, inverse, used = linear_family(wells, weighting, model)
    levels = sorted({x for x, _ in wells})
    back = [inverse(np.mean([y for x, y in wells if x == lv])) for lv in levels]
    pnames = "abcdg" if model in ("4PL", "5PL") else ("k0", "k1") if params else ()
    ptext = ", ".join(f"{sig(params[k])}" for k in pnames)
    print(f"    {{\"{name} {model} {weighting}\", &k_{name}, \"{model}\", \"{weighting}\", {{{ptext}}}, "
          f"{r_squared(response, used):.6f},\n     {{{', '.join(sig(b) for b in back)}}}}},")
