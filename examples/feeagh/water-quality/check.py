#!/usr/bin/env python3
"""Checks the Lough Feeagh water-quality run.

    check.py RUN_DIR [P_TOLERANCE]

RUN_DIR holds the finished run: TRsim.nc with its results, morphinterp.out,
inflow.txt and the water-quality outputs in Files/. Checks that

- surface oxygen lies within 85-115 % of saturation (Weiss 1970, fresh
  water, corrected to the lake's altitude) on at least 90 % of the days;
- no concentration is negative: the profiles of every water-quality
  variable, what leaves the lake and the sediment stores;
- total phosphorus is conserved: what the lake and its sediment hold at the
  end equals what they held at the first profile, plus the inflow, minus
  the outflow, plus what the model's floors added (the minimum biomasses of
  phytoplankton and zooplankton and the floors of the settling step, from
  Files/MassLedger.WC, reported separately; the chemistry's floor of
  1e-10 g m^-3 is not counted there and is far below the bound), to within
  P_TOLERANCE (default 1e-3) of the phosphorus that passed through (first
  content plus inflow); the ledger's daily rows are interpolated to the
  moments of the profiles, and the budget starts at the first profile
  they bracket;
- the water below the thermocline runs an oxygen deficit in summer: on the
  stratified days of July and August its mean deficit under saturation is
  larger than that of the water above, on at least 90 % of those days,
  and above 1 mg L^-1 on average;
- the inorganic carbon is sound: DIC among the profiles (so that the check
  of negative concentrations covers it), the pH of every profile within
  4-10, and no cell whose chemical equilibration failed to converge (the
  failures TOVRAL reports in tovral.out); the ranges of DIC and pH are
  reported;
- the lake's character, on the whole years of the run (a shortened run
  skips it): the May-September mean of surface chlorophyll a (both
  groups) within 2-6 ug/L each year; the surface phytoplankton above ten
  times their summed floors (minbioP of pelunaConfig.txt per group) on at
  least 90 % of the days; bacteria and zooplankton at the surface whose
  monthly means vary by at least a factor 1.5 and whose last value is at
  least a tenth of their first month's mean; surface total phosphorus
  within 5-20 mg m^-3 on at least 90 % of the days, each year's mean
  within 25 % of the year before; the lake's nitrate losing at most 30 %
  over each year; surface pH within 6.3-7.6 on at least 95 % of the days;
  bottom water of at least 1 mg L^-1 of oxygen whenever surface and bottom
  lie within 1 degC; bottom phosphate under low oxygen (below 2 mg L^-1)
  at least twice that under high oxygen (above 6 mg L^-1), the sediment's
  release.

The lake's mass of a variable is the profile's concentration [g m^-3] times
each layer's volume from the lake's own interpolation table
(../tracer-solids/check.py reads it). Phosphorus per unit of each state
variable: 1 for phosphate and the organic phosphorus pools, the fixed
content IPcon / 1000 of each phytoplankton group (mg P per mg chlorophyll
a, biomass in ug L^-1), IPZcon of the zooplankton and the bacteria's fixed
C:P mass ratio of the model (17.41). Exits 1 with the failures listed, 0
when everything holds.
"""
import datetime
import importlib.util
import os
import sys

import netCDF4
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
SATURATION_BAND = (0.85, 1.15)
SATURATION_DAYS = 0.90
P_REL_TOL = 1e-3
DEFICIT_DAYS = 0.90
DEFICIT_MIN = 1.0  # mg L^-1, mean deficit below the thermocline
STRATIFIED = 3.0   # degC between surface and bottom
BACTERIA_C_TO_P = 17.41
ALTITUDE = 15.0    # m above sea level (morphometry.txt)
PHOSPHORUS_POOLS = ("PO4", "DOPL", "POPL", "DOPR", "POPR")
PHYTO_GROUPS = {"CHLOR": 4, "FDIAT": 7}
PH_RANGE = (4.0, 10.0)
EQUILIBRATION_FAILURE = "Convergence failure, in cell:"
# The character of the lake, checked on the whole years of the run.
CHL_SUMMER = (2.0, 6.0)       # ug/L, May-September mean surface chlorophyll a of each year
SUMMER_MONTHS = (5, 6, 7, 8, 9)
WHOLE_YEAR = 364              # profiles that make a year whole
PHYTO_FLOOR_TIMES = 10.0      # surface phytoplankton above this many times their summed floors ...
PHYTO_FLOOR_DAYS = 0.90       # ... on at least this share of the days
SEASONAL_RATIO = 1.5          # largest over smallest monthly mean of bacteria and zooplankton, at least
END_OVER_FIRST_MONTH = 0.1    # their last value over their first month's mean, at least
TP_BAND = (5.0, 20.0)         # mg/m3, surface total phosphorus ...
TP_DAYS = 0.90                # ... on at least this share of the days
TP_DRIFT = 0.25               # second year's mean surface total P within this share of the first's
NITRATE_LOSS = 0.30           # largest loss of the lake's nitrate over a year
PH_SURFACE = (6.3, 7.6)       # surface pH ...
PH_SURFACE_DAYS = 0.95        # ... on at least this share of the days
ISOTHERMAL = 1.0              # degC between surface and bottom: a mixed column ...
ANOXIC = 1.0                  # mg/L: ... whose bottom water never falls below this
LOW_OXYGEN = 2.0              # mg/L: bottom water this low ...
HIGH_OXYGEN = 6.0             # mg/L: ... against bottom water this well oxygenated
RELEASE_RATIO = 2.0           # bottom phosphate under low oxygen over that under high oxygen, at least


def lake_tools():
    """The tracer check's readers of the interpolation table and the inflow."""
    spec = importlib.util.spec_from_file_location("tracer_check", os.path.join(HERE, "..", "tracer-solids", "check.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def saturation(t):
    """Oxygen saturation [g m^-3] of fresh water at temperature t [degC], sea level."""
    tk = np.asarray(t, dtype=float) + 273.15
    x = tk / 100.0
    return 1.42763 * np.exp(24963.389 / tk - 173.4292 + 143.3483 * np.log(x) - 21.8492 * x)


def pressure_factor(altitude):
    return ((288.0 - 0.0065 * altitude) / 288.0) ** 5.2586436


def setting(path, label):
    """The number that begins the line of a text input holding label."""
    with open(path) as f:
        for line in f:
            if label in line:
                return float(line.split()[0])
    raise ValueError("%s holds no line with '%s'" % (path, label))


def ledger(path):
    """Names, times, sediment stores and floor additions of Files/MassLedger.WC."""
    names, rows = None, []
    with open(path) as f:
        for line in f:
            if line.startswith("% columns:"):
                names = line.split(":", 1)[1].split()
            elif line.strip() and not line.startswith("%"):
                rows.append([float(v) for v in line.split()])
    if names is None or not rows:
        raise ValueError(path + " holds no heading or no rows")
    a = np.array(rows)
    n = len(names)
    if a.shape[1] != 1 + 2 * n:
        raise ValueError("%s: rows of %d fields for %d columns" % (path, a.shape[1], n))
    return names, a[:, 0], a[:, 1:1 + n], a[:, 1 + n:]


def solver_failures(log):
    """Number of cell equilibrations that failed to converge, from TOVRAL's output."""
    with open(log, errors="replace") as f:
        return sum(1 for line in f if EQUILIBRATION_FAILURE in line)


def inorganic_carbon(run, prof, live, days):
    """Failures and a summary of DIC and pH over the live layers of every profile and the solver's record.

    live(p) is the slice of profile p's live layers. A negative DIC is one of
    the negative concentrations that the check of every profile finds.
    """
    failures = []
    for s in ("DIC", "pH"):
        if s not in prof:
            return ["the profiles hold no %s (config.txt selects the outputs)" % s], ""
    lows, highs = {"DIC": [], "pH": []}, {"DIC": [], "pH": []}
    for p in range(days):
        sl = live(p)
        for s in lows:
            lows[s].append(prof[s][p, sl].min())
            highs[s].append(prof[s][p, sl].max())
    dic = (min(lows["DIC"]), max(highs["DIC"]))
    ph = (min(lows["pH"]), max(highs["pH"]))
    if not np.isfinite(dic + ph).all():
        failures.append("DIC or pH is not a number in a profile")
    if not (PH_RANGE[0] <= ph[0] and ph[1] <= PH_RANGE[1]):
        failures.append("pH %.2f-%.2f leaves %.0f-%.0f (days %d and %d)" %
                        (ph[0], ph[1], PH_RANGE[0], PH_RANGE[1], int(np.argmin(lows["pH"])) + 1,
                         int(np.argmax(highs["pH"])) + 1))
    log = os.path.join(run, "tovral.out")
    if not os.path.exists(log):
        return failures + ["no tovral.out in %s to count the failed equilibrations in" % run], ""
    failed = solver_failures(log)
    if failed:
        failures.append("the chemical equilibration failed to converge %d times (tovral.out)" % failed)
    summary = ("check.py: inorganic carbon: DIC %.3g-%.3g mg C/L, pH %.2f-%.2f, %d failed equilibrations" %
               (dic[0], dic[1], ph[0], ph[1], failed))
    return failures, summary


def plausibility(prof, days, start, surface, bottom, lake_mass, ipcon, ipzcon, min_phyto):
    """Failures and a summary of the lake's character over the whole years of the run.

    surface and bottom are the rows of the live surface and bottom layers of
    each profile, lake_mass(s, p) the lake's mass of s in profile p [g].
    """
    dates = [start + datetime.timedelta(days=p + 1) for p in range(days)]
    # The first profile follows the first day: a year of 364 profiles is whole.
    years = sorted({d.year for d in dates if sum(1 for e in dates if e.year == d.year) >= WHOLE_YEAR})
    if not years:
        return [], "check.py: the lake's character: not checked (no whole year in the run)"
    for s in ("CHLOR", "FDIAT", "BAC", "ZOOP1", "NO3", "pH", "PO4"):
        if s not in prof:
            return ["the profiles hold no %s (config.txt selects the outputs)" % s], ""
    rows = np.arange(days)
    year = np.array([d.year for d in dates])
    month = np.array([d.month for d in dates])
    keep = np.isin(year, years)
    rows, year, month = rows[keep], year[keep], month[keep]
    top = lambda s: prof[s][rows, surface[rows]]
    deep = lambda s: prof[s][rows, bottom[rows]]
    failures, notes = [], []

    # a. Summer chlorophyll a of each year.
    chl = top("CHLOR") + top("FDIAT")
    for y in years:
        m = chl[(year == y) & np.isin(month, SUMMER_MONTHS)].mean()
        notes.append("%d May-Sep chlorophyll a %.2f ug/L" % (y, m))
        if not CHL_SUMMER[0] <= m <= CHL_SUMMER[1]:
            failures.append("%d: May-September mean surface chlorophyll a %.2f ug/L outside %.0f-%.0f" %
                            (y, m, CHL_SUMMER[0], CHL_SUMMER[1]))
    # b. Phytoplankton above their floors.
    floor = PHYTO_FLOOR_TIMES * min_phyto * len(PHYTO_GROUPS)
    share = np.mean(chl > floor)
    notes.append("phytoplankton above %.3g ug/L on %.1f %% of the days" % (floor, 100 * share))
    if share < PHYTO_FLOOR_DAYS:
        failures.append("surface phytoplankton above %.3g ug/L (%g times their floors) on %.1f %% of the days "
                        "(at least %.0f %% wanted)" % (floor, PHYTO_FLOOR_TIMES, 100 * share, 100 * PHYTO_FLOOR_DAYS))
    # c. Bacteria and zooplankton alive and seasonal.
    for s in ("BAC", "ZOOP1"):
        v = top(s)
        keys = sorted({(y, mo) for y, mo in zip(year, month)})
        means = np.array([v[(year == y) & (month == mo)].mean() for y, mo in keys])
        ratio = means.max() / means.min() if means.min() > 0.0 else np.inf
        first = v[:30].mean()
        notes.append("%s %.3g-%.3g mg C/L by month, end %.3g (first month %.3g)" %
                     (s, means.min(), means.max(), v[-1], first))
        if ratio < SEASONAL_RATIO:
            failures.append("%s: monthly means %.3g-%.3g mg C/L vary by a factor %.2f (at least %.1f wanted)" %
                            (s, means.min(), means.max(), ratio, SEASONAL_RATIO))
        if v[-1] < END_OVER_FIRST_MONTH * first:
            failures.append("%s ends at %.3g mg C/L, below %g of its first month's mean %.3g" %
                            (s, v[-1], END_OVER_FIRST_MONTH, first))
    # d. Surface total phosphorus.
    tp = 1000.0 * (sum(top(s) for s in PHOSPHORUS_POOLS) +
                   sum(top(s) * ipcon[g - 1] / 1000.0 for s, g in PHYTO_GROUPS.items()) +
                   top("ZOOP1") * ipzcon[0] + top("BAC") / BACTERIA_C_TO_P)
    share = np.mean((tp >= TP_BAND[0]) & (tp <= TP_BAND[1]))
    means = [tp[year == y].mean() for y in years]
    notes.append("surface total P %.1f-%.1f mg/m3, within %.0f-%.0f on %.1f %% of the days, yearly means %s" %
                 (tp.min(), tp.max(), TP_BAND[0], TP_BAND[1], 100 * share, " ".join("%.1f" % x for x in means)))
    if share < TP_DAYS:
        failures.append("surface total P within %.0f-%.0f mg/m3 on %.1f %% of the days (at least %.0f %% wanted)" %
                        (TP_BAND[0], TP_BAND[1], 100 * share, 100 * TP_DAYS))
    for y, a, b in zip(years[1:], means[:-1], means[1:]):
        if abs(b / a - 1.0) > TP_DRIFT:
            failures.append("surface total P drifts: %d mean %.1f mg/m3 against %.1f the year before" % (y, b, a))
    # e. Nitrate of the lake over each year.
    for y in years:
        ps = np.flatnonzero(np.array([d.year for d in dates]) == y)
        n0, n1 = lake_mass("NO3", ps[0]), lake_mass("NO3", ps[-1])
        loss = 1.0 - n1 / n0
        notes.append("%d lake nitrate %.4g -> %.4g kg N" % (y, n0 / 1e3, n1 / 1e3))
        if loss > NITRATE_LOSS:
            failures.append("%d: the lake loses %.0f %% of its nitrate (%.4g -> %.4g kg N; at most %.0f %%)" %
                            (y, 100 * loss, n0 / 1e3, n1 / 1e3, 100 * NITRATE_LOSS))
    # f. Surface pH.
    ph = top("pH")
    share = np.mean((ph >= PH_SURFACE[0]) & (ph <= PH_SURFACE[1]))
    notes.append("surface pH within %.1f-%.1f on %.1f %% of the days" % (PH_SURFACE[0], PH_SURFACE[1], 100 * share))
    if share < PH_SURFACE_DAYS:
        failures.append("surface pH within %.1f-%.1f on %.1f %% of the days (at least %.0f %% wanted)" %
                        (PH_SURFACE[0], PH_SURFACE[1], 100 * share, 100 * PH_SURFACE_DAYS))
    # g. No anoxic bottom water in a mixed column.
    mixed = np.abs(top("TEMPTURE") - deep("TEMPTURE")) < ISOTHERMAL
    do_bottom = deep("DO")
    if mixed.any():
        low = do_bottom[mixed].min()
        notes.append("bottom oxygen at least %.2f mg/L on the %d days within %.0f degC" % (low, mixed.sum(), ISOTHERMAL))
        if low < ANOXIC:
            failures.append("bottom oxygen %.2f mg/L (below %.1f) while the column is within %.0f degC" %
                            (low, ANOXIC, ISOTHERMAL))
    # h. Phosphate released from the sediment under low oxygen.
    po4 = deep("PO4")
    low, high = do_bottom < LOW_OXYGEN, do_bottom > HIGH_OXYGEN
    if not low.any() or not high.any():
        failures.append("no bottom water below %.0f mg/L and above %.0f mg/L of oxygen to compare phosphate in" %
                        (LOW_OXYGEN, HIGH_OXYGEN))
    else:
        ratio = po4[low].mean() / po4[high].mean()
        notes.append("bottom phosphate %.1f ug/L under low oxygen, %.1f ug/L under high" %
                     (1000 * po4[low].mean(), 1000 * po4[high].mean()))
        if ratio < RELEASE_RATIO:
            failures.append("bottom phosphate under low oxygen %.3g mg/L, only %.2f times that under high oxygen "
                            "(at least %.1f wanted)" % (po4[low].mean(), ratio, RELEASE_RATIO))
    return failures, "check.py: the lake's character: " + "; ".join(notes)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    run = sys.argv[1]
    tolerance = float(sys.argv[2]) if len(sys.argv) == 3 else P_REL_TOL
    tools = lake_tools()
    failures = []

    with netCDF4.Dataset(os.path.join(run, "TRsim.nc")) as d:
        count = d.variables["tovralLayerCount"][:]
        days = len(count)
        heights = np.asarray(d.variables["tovralLAYER_HTS_Var"][:], dtype=float)
        names = [v[len("tovral"):-len("_Var")] for v in d.variables
                 if v.startswith("tovral") and v.endswith("_Var") and v not in ("tovralLAYER_HTS_Var",)]
        prof = {s: np.asarray(d.variables["tovral%s_Var" % s][:], dtype=float) for s in names
                if d.variables["tovral%s_Var" % s].shape == heights.shape}
        overflow = {s: np.asarray(d.variables["overflow_%s_Var" % s][:], dtype=float)
                    for s in list(prof) + ["VOL"] if "overflow_%s_Var" % s in d.variables}
        withdrawal = {s: np.asarray(d.variables["withdrawal_Outlet%s_Var" % s][:], dtype=float)
                      for s in list(prof) + ["VOL"] if "withdrawal_Outlet%s_Var" % s in d.variables}
        ipcon = np.asarray(d.variables["pelunaConstPhytoIPcon"][:], dtype=float)
        ipzcon = np.asarray(d.variables["pelunaConstZoopIPZcon"][:], dtype=float)
    if np.ma.is_masked(count) or days < 2:
        tools.fail_all(["the run wrote fewer than two water-quality profiles"])
    width = heights.shape[1]
    quality = [s for s in prof if s not in ("TEMPTURE", "SALINITY", "DENSITY")]
    for s in ("DO", "TEMPTURE") + PHOSPHORUS_POOLS:
        if s not in prof:
            tools.fail_all(["the profiles hold no %s (config.txt selects the outputs)" % s])

    table = tools.interpolation_table(os.path.join(run, "morphinterp.out"))

    def layers(p):
        """Top heights, layer volumes [m3] and mid-depths [m] of profile p, surface first."""
        n = int(count[p])
        h = heights[p, width - n:]
        below = np.append(h[1:], 0.0)
        vol = np.array([tools.volume_below(t, table) - tools.volume_below(b, table) for t, b in zip(h, below)])
        return slice(width - n, width), vol, h[0] - 0.5 * (h + below)

    # Phosphorus per unit of each profiled variable.
    p_per_unit = {s: 1.0 for s in PHOSPHORUS_POOLS}
    for s, g in PHYTO_GROUPS.items():
        p_per_unit[s] = ipcon[g - 1] / 1000.0
    p_per_unit["ZOOP1"] = ipzcon[0]
    p_per_unit["BAC"] = 1.0 / BACTERIA_C_TO_P
    carriers = [s for s in p_per_unit if s in prof]

    # 1. Surface oxygen against saturation.
    factor = pressure_factor(ALTITUDE)
    surface = width - count.astype(int)
    rows = np.arange(days)
    ratio = prof["DO"][rows, surface] / (factor * saturation(prof["TEMPTURE"][rows, surface]))
    inside = np.mean((ratio >= SATURATION_BAND[0]) & (ratio <= SATURATION_BAND[1]))
    if inside < SATURATION_DAYS:
        failures.append("surface oxygen within %.0f-%.0f %% of saturation on %.1f %% of the days (at least %.0f %% wanted); "
                        "range %.1f-%.1f %%" % (100 * SATURATION_BAND[0], 100 * SATURATION_BAND[1], 100 * inside,
                                                100 * SATURATION_DAYS, 100 * ratio.min(), 100 * ratio.max()))

    # 2. No negative concentration.
    for s in quality:
        for p in range(days):
            sl, _, _ = layers(p)
            low = prof[s][p, sl].min()
            if low < 0.0:
                failures.append("%s is negative (%.3g) in the profile of day %d" % (s, low, p + 1))
                break
        for name, out in (("overflow", overflow), ("withdrawal", withdrawal)):
            if s in out and out[s].min() < 0.0:
                failures.append("the %s carries negative %s (%.3g)" % (name, s, out[s].min()))
    names, times, sediment, floors = ledger(os.path.join(run, "Files", "MassLedger.WC"))
    if sediment.min() < 0.0:
        failures.append("a sediment store is negative (%.3g)" % sediment.min())

    # 3. The phosphorus budget of lake and sediment over the run.
    def lake_p(p):
        sl, vol, _ = layers(p)
        return sum(p_per_unit[s] * np.dot(prof[s][p, sl], vol) for s in carriers)

    def ledger_p(values):
        return sum(p_per_unit[s] * values[..., names.index(s)] for s in carriers if s in names)

    # The lake writes its profiles at its output time of day, the ledger its
    # rows at the start of the step of each print time (a whole day), before
    # the step's processes: the row of time T is written at the start of step
    # (T - 1) x 86400 / DT and holds the stores the step before left. Profile
    # p follows the step that ends at the
    # output time of day p + 1, so the stores of its moment lie between two
    # rows, a day apart, and are interpolated: taking the next day's row
    # instead would count half a day of settling that the water has not yet
    # given up. The budget runs over the profiles that rows bracket.
    step_s = setting(os.path.join(run, "config.txt"), "simulation time step")
    output_s = setting(os.path.join(run, "params.txt"), "output time of day")

    def ledger_at(p, values):
        t = p + 1.0 + (output_s + step_s) / 86400.0
        i = int(np.searchsorted(times, t - 1e-6))
        if i >= len(times) or (abs(times[i] - t) > 1e-6 and i == 0):
            tools.fail_all(["Files/MassLedger.WC holds no rows around the time %.4f of profile %d" % (t, p + 1)])
        if abs(times[i] - t) <= 1e-6:
            return values[i]
        w = (t - times[i - 1]) / (times[i] - times[i - 1])
        return (1.0 - w) * values[i - 1] + w * values[i]

    first = 0
    while first < days and first + 1.0 + (output_s + step_s) / 86400.0 < times[0] - 1e-6:
        first += 1
    last = days - 1
    while last > first and last + 1.0 + (output_s + step_s) / 86400.0 > times[-1] + 1e-6:
        last -= 1
    if last <= first:
        tools.fail_all(["Files/MassLedger.WC brackets fewer than two profiles"])
    with open(os.path.join(run, "inflow.txt")) as f:
        header = next(line for line in f if line.startswith("Date")).split()
    entering = [s for s in carriers if s in header]
    inflow = tools.inflow_rows(os.path.join(run, "inflow.txt"), entering)
    p_in = p_out = 0.0
    for p in range(first, last):
        vin, conc = inflow[p]
        p_in += vin * sum(p_per_unit[s] * c for s, c in zip(entering, conc))
        for out in (overflow, withdrawal):
            if "VOL" in out:
                p_out += out["VOL"][p] * sum(p_per_unit[s] * out[s][p] for s in carriers if s in out)
    water0, water1 = lake_p(first), lake_p(last)
    sed0, sed1 = ledger_p(ledger_at(first, sediment)), ledger_p(ledger_at(last, sediment))
    floor_p = ledger_p(ledger_at(last, floors)) - ledger_p(ledger_at(first, floors))
    residual = (water1 + sed1) - (water0 + sed0) - (p_in - p_out) - floor_p
    through = water0 + sed0 + p_in
    if abs(residual) > tolerance * through:
        failures.append("total phosphorus: %.6g kg unaccounted for (%.2e of the %.6g kg that passed through; at most "
                        "%.0e): lake %.6g -> %.6g kg, sediment %.6g -> %.6g kg, inflow %.6g kg, outflow %.6g kg, "
                        "floors %.6g kg" % (residual / 1e3, residual / through, through / 1e3, tolerance,
                                            water0 / 1e3, water1 / 1e3, sed0 / 1e3, sed1 / 1e3, p_in / 1e3,
                                            p_out / 1e3, floor_p / 1e3))

    # 4. Summer oxygen deficit below the thermocline.
    with open(os.path.join(run, "config.txt")) as f:
        lines = f.read().splitlines()
    code = lines[2].split()[0]
    start = datetime.date(int(code[:4]), 1, 1) + datetime.timedelta(days=int(code[4:]) - 1)
    deeper, deficits = [], []
    summer = 0
    for p in range(days):
        if (start + datetime.timedelta(days=p + 1)).month not in (7, 8):
            continue
        summer += 1
        sl, vol, depth = layers(p)
        t = prof["TEMPTURE"][p, sl]
        if t[0] - t[-1] < STRATIFIED or len(t) < 3:
            continue
        gradient = -np.diff(t) / np.diff(depth)
        k = int(np.argmax(gradient)) + 1  # first layer below the thermocline
        deficit = factor * saturation(t) - prof["DO"][p, sl]
        above = np.dot(deficit[:k], vol[:k]) / vol[:k].sum()
        below = np.dot(deficit[k:], vol[k:]) / vol[k:].sum()
        deeper.append(below > above)
        deficits.append(below)
    if summer and not deficits:
        failures.append("no stratified day in July or August")
    elif deficits:
        share, mean = np.mean(deeper), np.mean(deficits)
        if share < DEFICIT_DAYS or mean < DEFICIT_MIN:
            failures.append("summer deficit below the thermocline: larger than above on %.0f %% of %d stratified "
                            "days, %.2f mg/L on average (at least %d %% and %.1f mg/L wanted)" %
                            (100 * share, len(deficits), mean, 100 * DEFICIT_DAYS, DEFICIT_MIN))

    # 5. Inorganic carbon and the chemical equilibration.
    carbon_failures, carbon_summary = inorganic_carbon(run, prof, lambda p: layers(p)[0], days)
    failures += carbon_failures

    # 6. The character of the lake: plankton, phosphorus, nitrate, pH, oxygen and the sediment's release.
    def lake_mass(s, p):
        sl, vol, _ = layers(p)
        return np.dot(prof[s][p, sl], vol)

    min_phyto = setting(os.path.join(run, "pelunaConfig.txt"), "minbioP")
    character_failures, character_summary = plausibility(prof, days, start, surface, np.full(days, width - 1),
                                                         lake_mass, ipcon, ipzcon, min_phyto)
    failures += character_failures

    if failures:
        tools.fail_all(failures)
    print("check.py: %d days: surface oxygen within %.0f-%.0f %% of saturation on %.1f %% of them; no negative "
          "concentration; phosphorus balanced to %.1e of %.4g kg (inflow %.4g kg, outflow %.4g kg, lake %.4g -> "
          "%.4g kg, sediment %.4g -> %.4g kg), floors added %.4g kg apart; summer deficit below the thermocline "
          "%s" %
          (days, 100 * SATURATION_BAND[0], 100 * SATURATION_BAND[1], 100 * inside, residual / through,
           through / 1e3, p_in / 1e3, p_out / 1e3, water0 / 1e3, water1 / 1e3, sed0 / 1e3, sed1 / 1e3,
           floor_p / 1e3, "%.2f mg/L on %d stratified days" % (np.mean(deficits), len(deficits)) if deficits
           else "not checked (no July or August in the run)"))
    print(carbon_summary)
    print(character_summary)


if __name__ == "__main__":
    main()
