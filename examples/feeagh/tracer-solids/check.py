#!/usr/bin/env python3
"""Checks the coupled Lough Feeagh run (tracer and two suspended-solid groups).

    check.py RUN_DIR [TRACER_TOLERANCE]

RUN_DIR holds the finished run: TRsim.nc with its results, morphinterp.out,
the inputs and the water-quality outputs in Files/. Checks that

- the water-quality profiles (COL, SSOL1, SSOL2) were written for every day
  and the water-quality time-series files exist and hold one row a day;
- the tracer, which neither decays nor settles, changes in the lake from one
  profile to the next only by the day's inflow and outflows (to
  TRACER_TOLERANCE of the tracer in the lake, default 1e-5);
- the suspended solids, which settle with no resuspension, leave the water
  by settling only: what the flows do not account for is a loss, never a
  gain;
- each group settles at the rate Stokes' law gives particles of its
  configured density and diameter (des, diaSS of pelunaSediment.txt; fine
  silt of 4 um sinks about 1 m a day, silt of 10 um about 6 m) in water of
  the layers' temperatures: over the run, what it loses to the bed beyond its
  flows is within a factor 1.5 of concentration x Stokes velocity x the bed
  area under each layer, and its mass takes days (about the mean depth over
  the velocity), not hours, to settle out (scripts/wqcheck.py's --settling);
- the constants that set the settling of anything else are physical: the
  density of water at 20 degC pw20 of pelunaConst.txt, which scales every
  velocity given for 20 degC (the tracer's, the algae's), is 998.2 kg m^-3
  (scripts/wqcheck.py's --constants), and the run's reports hold no warning
  that the model reset initial values out of bounds (--no-resets).

The lake's tracer is the profile's concentration [g m^-3] times each layer's
volume, taken from the lake's own 1 mm interpolation table in
morphinterp.out (area linear in height within a row, as the lake reads it).
Exits 1 with the failures listed, 0 when everything holds.
"""
import os
import sys

import netCDF4
import numpy as np

# The generic checks of the water-quality runs, and the lake's interpolation
# table with the volumes below a height (../water-quality/check.py takes
# them from here).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import wqcheck  # noqa: E402
from wqcheck import interpolation_table, volume_below  # noqa: E402,F401

TRACER_REL_TOL = 1e-5  # the default of TRACER_TOLERANCE


def fail_all(failures):
    for f in failures:
        print("check.py: " + f, file=sys.stderr)
    sys.exit(1)


def inflow_rows(path, columns):
    """Per day the inflow volume [m3 d^-1] and the named concentrations."""
    rows = []
    with open(path) as f:
        lines = f.read().splitlines()
    header = next(i for i, l in enumerate(lines) if l.startswith("Date"))
    names = lines[header].split()
    for line in lines[header + 1:]:
        parts = line.split()
        if len(parts) == len(names):
            rows.append({n: float(p) for n, p in zip(names, parts)})
    return [(r["VOL"], [r[c] for c in columns]) for r in rows]


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    run = sys.argv[1]
    tol = float(sys.argv[2]) if len(sys.argv) == 3 else TRACER_REL_TOL
    failures = []
    with netCDF4.Dataset(os.path.join(run, "TRsim.nc")) as d:
        days = len(d.dimensions[d.variables["tovralLayerCount"].dimensions[0]])
        count = d.variables["tovralLayerCount"][:]
        heights = d.variables["tovralLAYER_HTS_Var"][:]
        prof = {s: d.variables["tovral%s_Var" % s][:] for s in ("COL", "SSOL1", "SSOL2")}
        outflows = []
        for prefix in ("withdrawal_Outlet", "overflow_"):
            outflows.append({s: d.variables[prefix + s + "_Var"][:] for s in ("VOL", "COL", "SSOL1", "SSOL2")
                             if prefix + s + "_Var" in d.variables})
    if "VOL" not in outflows[0]:
        # The withdrawal volume is stored under the outlet's own name.
        with netCDF4.Dataset(os.path.join(run, "TRsim.nc")) as d:
            vol = [v for v in d.variables if v.startswith("withdrawal_") and v.endswith("VOL_Var")]
            if vol:
                outflows[0]["VOL"] = d.variables[vol[0]][:]
    if np.ma.is_masked(count) or days < 2:
        fail_all(["the run wrote fewer than two water-quality profiles"])

    for series in ("AllVariables.WC", "MassBalance.WC", "SuspSolids.WC"):
        path = os.path.join(run, "Files", series)
        if not os.path.isfile(path) or os.path.getsize(path) == 0:
            failures.append("the time series Files/%s is missing or empty" % series)
        else:
            with open(path) as f:
                rows = sum(1 for line in f if line.strip() and not line.startswith("%"))
            if rows < days - 1:
                failures.append("Files/%s holds %d rows for %d days" % (series, rows, days))

    table = interpolation_table(os.path.join(run, "morphinterp.out"))

    def in_lake(species, p):
        """Mass in the lake at profile p [g]: layers surface first in the profile's last rows."""
        n = int(count[p])
        width = heights.shape[1]
        h = np.asarray(heights[p, width - n:], dtype=float)
        c = np.asarray(prof[species][p, width - n:], dtype=float)
        below = np.append(h[1:], 0.0)
        return sum(ci * (volume_below(top, table) - volume_below(bot, table)) for ci, top, bot in zip(c, h, below))

    inflow = inflow_rows(os.path.join(run, "inflow.txt"), ["COL", "SSOL1", "SSOL2"])
    settledTotal = 0.0
    worst = 0.0  # the largest daily imbalance of the tracer, relative to the lake's
    for p in range(days - 1):
        flows = {}
        for k, s in enumerate(("COL", "SSOL1", "SSOL2")):
            vin, conc = inflow[p]
            out = sum(float(o["VOL"][p]) * float(o[s][p]) for o in outflows if "VOL" in o and s in o)
            flows[s] = vin * conc[k] - out
        before, after = in_lake("COL", p), in_lake("COL", p + 1)
        worst = max(worst, abs(after - before - flows["COL"]) / before)
        if abs(after - before - flows["COL"]) > tol * before:
            failures.append("day %d: the tracer in the lake changed by %.6g g, its flows by %.6g g" %
                            (p + 1, after - before, flows["COL"]))
        settled = sum(in_lake(s, p) - in_lake(s, p + 1) + flows[s] for s in ("SSOL1", "SSOL2"))
        if settled < -tol * sum(in_lake(s, p) for s in ("SSOL1", "SSOL2")):
            failures.append("day %d: the suspended solids gained %.6g g beyond their flows" % (p + 1, -settled))
        settledTotal += settled
    # Settling against Stokes' law and the configured constants, by the
    # generic checks of scripts/wqcheck.py.
    wq_prof, wq_live, wq_outflows = wqcheck.read_profiles(run)
    settling_failures, settling_lines = wqcheck.check_settling(run, ["SSOL1", "SSOL2"], wq_prof, wq_live, wq_outflows)
    failures += settling_failures
    failures += wqcheck.check_constants(run, wq_prof, wq_live)
    failures += wqcheck.check_resets(run)
    for line in settling_lines:
        print("check.py: " + line)
    if failures:
        fail_all(failures)
    print("check.py: %d days: the tracer kept to its flows within %g (at worst %.2g), %.4g t of suspended solids "
          "settled" % (days, tol, worst, settledTotal / 1e6))


if __name__ == "__main__":
    main()
