#!/usr/bin/env python3
"""Makes inflow.txt of the Feeagh water-quality run from ../inflow.txt.

    make_inflow.py [FEEAGH_INFLOW] [OUT]

Keeps the daily volume, temperature and salinity of the combined inflow and
adds its water quality: dissolved oxygen at saturation for the day's inflow
temperature (Weiss 1970, fresh water, sea level: the formula of the model's
oxygen exchange) and constant concentrations of nutrients, silica and
organic matter (mg L^-1) typical of the peaty, humic streams that feed the
lake; README.md says where each comes from.
"""
import math
import sys

# mg L^-1 (N, P, Si and C as the element)
CONSTANT = [
    ("PO4", 0.004), ("NH4", 0.020), ("NO3", 0.150), ("SiO2", 2.0),
    ("DOCL", 1.0), ("POCL", 0.3), ("DOPL", 0.002), ("POPL", 0.002), ("DONL", 0.05), ("PONL", 0.02),
    ("DOCR", 9.0), ("POCR", 0.3), ("DOPR", 0.004), ("POPR", 0.002), ("DONR", 0.15), ("PONR", 0.02),
]


def oxygen_saturation(t):
    tk = t + 273.15
    x = tk / 100.0
    return 1.42763 * math.exp(24963.389 / tk - 173.4292 + 143.3483 * math.log(x) - 21.8492 * x)


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "../inflow.txt"
    out = sys.argv[2] if len(sys.argv) > 2 else "inflow.txt"
    with open(src) as f:
        lines = f.read().splitlines()
    header = next(i for i, l in enumerate(lines) if l.startswith("Date"))
    names = ["DO"] + [n for n, _ in CONSTANT]
    with open(out, "w") as f:
        f.write("Lough Feeagh 2005-01-01 to 2006-12-31: combined daily inflow (m^3 per day) with its water quality "
                "(mg L^-1; N, P, Si and C as the element)\n")
        for line in lines[1:header]:
            f.write(line + "\n")
        f.write(lines[header] + "  " + "  ".join(names) + "\n")
        for line in lines[header + 1:]:
            parts = line.split()
            if len(parts) != 5:
                continue
            values = ["%.2f" % oxygen_saturation(float(parts[3]))] + ["%g" % v for _, v in CONSTANT]
            f.write(line + "  " + "  ".join(values) + "\n")


if __name__ == "__main__":
    main()
