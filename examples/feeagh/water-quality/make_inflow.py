#!/usr/bin/env python3
"""Makes inflow.txt of the Feeagh water-quality run from ../inflow.txt.

    make_inflow.py [FEEAGH_INFLOW] [OUT]

Keeps the daily volume, temperature and salinity of the combined inflow and
adds its water quality: dissolved oxygen at saturation for the day's inflow
temperature (Weiss 1970, fresh water, sea level: the formula of the model's
oxygen exchange), constant concentrations of nutrients, silica and
organic matter (mg L^-1) typical of the peaty, humic streams that feed the
lake, and the inorganic carbon of soft, CO2-rich stream water: a constant
alkalinity and pH, and the dissolved inorganic carbon that the carbonate
equilibria give them at the day's inflow temperature (the constants of the
chemical database in pelunaGeochem.txt). README.md says where each value
comes from.
"""
import math
import sys

# mg L^-1 (N, P, Si and C as the element)
CONSTANT = [
    ("PO4", 0.004), ("NH4", 0.020), ("NO3", 0.150), ("SiO2", 2.0),
    ("DOCL", 1.0), ("POCL", 0.3), ("DOPL", 0.002), ("POPL", 0.002), ("DONL", 0.05), ("PONL", 0.02),
    ("DOCR", 9.0), ("POCR", 0.3), ("DOPR", 0.004), ("POPR", 0.002), ("DONR", 0.15), ("PONR", 0.02),
]

# Inorganic carbon of the inflow: alkalinity (eq L^-1, carried by the model's
# charge balance as its negative), pH and pe (oxidised water).
ALKALINITY = 1.0e-4
PH = 6.5
PE = 12.0
# Carbonate equilibria: log K at 25 degC and reaction enthalpy (kJ mol^-1) of
# the dissociations H2CO3 = H+ + HCO3-, HCO3- = H+ + CO3-2 and H2O = H+ + OH-
# (the database's formation reactions reversed).
LOG_K1, DH_K1 = -(16.681 - 10.329), -(-24.0 + 14.9)
LOG_K2, DH_K2 = -10.329, 14.9
LOG_KW, DH_KW = -14.0, 55.9
GAS_CONSTANT = 8.314462618e-3  # kJ mol^-1 K^-1
CARBON = 12.011  # g mol^-1


def log_k(log_k25, dh, t):
    """van 't Hoff: log K at t [degC] from log K and the enthalpy at 25 degC."""
    return log_k25 - dh / (GAS_CONSTANT * math.log(10.0)) * (1.0 / (t + 273.15) - 1.0 / 298.15)


def dissolved_inorganic_carbon(t, alkalinity=ALKALINITY, ph=PH):
    """DIC [mg C L^-1] of water of the given carbonate alkalinity [eq L^-1] and pH at t [degC]."""
    h = 10.0 ** -ph
    k1, k2, kw = (10.0 ** log_k(k, dh, t) for k, dh in ((LOG_K1, DH_K1), (LOG_K2, DH_K2), (LOG_KW, DH_KW)))
    bicarbonate = (alkalinity - kw / h + h) / (1.0 + 2.0 * k2 / h)
    return 1000.0 * CARBON * bicarbonate * (1.0 + h / k1 + k2 / h)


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
    names = ["DO"] + [n for n, _ in CONSTANT] + ["DIC", "pH", "pe", "CHGBAL"]
    with open(out, "w") as f:
        f.write("Lough Feeagh 2005-01-01 to 2006-12-31: combined daily inflow (m^3 per day) with its water quality "
                "(mg L^-1; N, P, Si and C as the element; pH, pe; charge balance in eq L^-1)\n")
        for line in lines[1:header]:
            f.write(line + "\n")
        f.write(lines[header] + "  " + "  ".join(names) + "\n")
        for line in lines[header + 1:]:
            parts = line.split()
            if len(parts) != 5:
                continue
            t = float(parts[3])
            values = (["%.2f" % oxygen_saturation(t)] + ["%g" % v for _, v in CONSTANT] +
                      ["%.3f" % dissolved_inorganic_carbon(t), "%g" % PH, "%g" % PE, "%g" % -ALKALINITY])
            f.write(line + "  " + "  ".join(values) + "\n")


if __name__ == "__main__":
    main()
