#!/usr/bin/env python3
"""Checks a finished coupled water-quality run of TOVRAL.

    wqcheck.py RUN_DIR [--moves SYMBOL ...] [--tolerance T] [--no-resets]
               [--constants] [--settling SYMBOL ...]

RUN_DIR holds the run: TRsim.nc with its results, inflow.txt, config.txt
and the water-quality outputs in Files/. Checks, and exits 1 with the
failures listed when one fails:

- every value written is finite: the profiles and outflows in TRsim.nc and
  every number of every text file under Files/ (a field of asterisks, which
  the formatted writers print for a number too wide, fails too);
- no concentration is negative: the profiles of every water-quality
  variable, what leaves the lake, the stores of Files/MassBudget.WC and
  the sediment series of Files/Sediment/ (a charge balance or a redox
  potential may be);
- nothing exceeds what a lake can hold: the bounds of BOUNDS below, by
  symbol;
- the budgets of carbon, nitrogen, phosphorus, silicon, inorganic
  suspended solids and acidity (g of H+, carried by the charge balance)
  close: between the first and the last row of Files/MassBudget.WC, the
  change of what the water, the settled store and the benthic state hold
  equals the sum of the terms the model counts (lake, forcing, air,
  sediment, burial, denitrification, fixation) plus what the floors added,
  to TOLERANCE (default 1e-4) of the throughput (what the water held at
  the first row, what the inflows brought and what every other term moved;
  for acidity, which is signed, their magnitudes; carbon only where
  inorganic carbon is simulated); the floors' share is reported apart;
- the lake term is what the inflows brought less what left by the outlets
  and over the crest, from inflow.txt and the outflow series of TRsim.nc
  (for the columns the run writes outflows of), to the same tolerance;
- every SYMBOL given with --moves moves: a profile symbol (or a field
  "Files/NAME:K", the K-th number of each data row, 1 for the time; for a
  sediment series K = 2 is the top layer or node) is not
  identically zero and does not stay within 1e-6 of one value for the whole
  run.

Options that check what the run configures:

- --no-resets: the run's reports (peluna_confg.out and tovral.log) hold no
  warning that the model reset initial values that lay outside their bounds
  (the warnings that end "Resetting relevant locations to the minimum." or
  "... maximum."): an initial value the model has to mend is a data fault;
- --constants: the constants of pelunaConst.txt that set the settling of
  the simulated phytoplankton are physical: the reference density of water
  pw20 is that of fresh water at 20 degC (998.2 kg m^-3, within 0.1 %);
  for each group of pelunaConfig.txt's aphy, with a variable density
  (phvel 0) min_pd < max_pd within 900-1300 kg m^-3 and the diameter dia
  within 0.5-500 um, with a constant velocity (phvel 1) |ws| at most
  1e-4 m/s (8.6 m/d). The profiles of a density store DN_XXX (density times
  the biomass of the group whose symbol starts with XXX), where written,
  divided by that biomass stay within min_pd-max_pd (to 1 %). The
  velocity and cell density that the group's series (Files/SYMBOL.WC)
  prints at the time-series point agree with Stokes' law for that density
  and diameter (phvel 0) or with ws (phvel 1), to a factor 2 over the
  viscosities of water at 0-30 degC;
- --settling SYMBOL ...: each inorganic suspended-solid group SSOLn leaves
  the water no faster than Stokes' law lets particles of its configured
  density des(n) and diameter diaSS(n) (pelunaSediment.txt) sink onto the
  lake bed: what it loses a day beyond its flows, summed over the run,
  against the sum over the layers of concentration x Stokes velocity at the
  layer's temperature x the bed area the layer covers (morphinterp.out's
  table). Without resuspension (resuf F in pelunaConfig.txt) the loss must
  be within a factor 1.5 of that rate either way (the lake's walk of the
  particles gives it to about 1 % over a season) and the time the group's
  mass takes to settle at least a day; with resuspension the net loss may
  be anything up to 1.5 times the rate.

As a module, check(run_dir, moves, tolerance, require_lake, unwritable)
returns the failures and a summary line: require_lake fails a lake term that
cannot be checked for want of an outflow series, unless every variable
missing is among `unwritable` (variables the lake cannot write at all).
"""
import argparse
import glob
import math
import os
import re
import sys

import netCDF4
import numpy as np

ELEMENTS = ("C", "N", "P", "Si", "SS", "H")
# Elements whose stores may be negative: acidity, of which water with some
# alkalinity holds less than none.
SIGNED_ELEMENTS = ("H",)
STORES = ("water", "settled", "benthic")
TERMS = ("lake", "forcing", "air", "sediment", "burial", "denitrification", "fixation")
DEFAULT_TOLERANCE = 1e-4

# What a lake can hold, by symbol (a pattern ending in * is a prefix; the
# first match counts), in the unit the model writes: concentrations in mg/L
# (g m^-3) as the element, phytoplankton in ug Chl-a/L (or mg C/L),
# pathogens in organisms per 100 mL.
# A lake supersaturated with oxygen stays below 25 mg/L; nutrients and
# organic matter of the most eutrophic lakes stay below 50 mg/L; suspended
# solids below 5 g/L; pH within 2-12.
BOUNDS = [
    ("TEMPTURE", -5.0, 45.0),
    ("SALINITY", 0.0, 300.0),
    ("DENSITY", 900.0, 1300.0),
    ("pH", 2.0, 12.0),
    ("pe", -15.0, 25.0),
    ("CHGBAL", -1.0, 1.0),
    ("EXTC", 0.0, 100.0),
    ("DO", 0.0, 25.0),
    ("SSOL*", 0.0, 5000.0),
    # A cell density (kg m^-3, at most 1300) times a biomass of at most
    # 1000 ug Chl-a/L.
    ("DN_*", 0.0, 1.3e6),
    ("DIC", 0.0, 200.0),
    ("PATH*", 0.0, 1.0e9),
    ("*", 0.0, 1000.0),
]
# Profile symbols that may be negative (a charge balance, a redox potential).
SIGNED = ("CHGBAL", "pe")
ASTERISKS = re.compile(r"\*\*\*")
NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?|[-+]?(?:nan|inf|infinity)\b", re.IGNORECASE)


def bound_of(symbol):
    for pattern, low, high in BOUNDS:
        if symbol == pattern or (pattern.endswith("*") and symbol.startswith(pattern[:-1])):
            return low, high
    return 0.0, math.inf


def read_budget(path):
    """Contents per column, the row times and the rows of Files/MassBudget.WC.

    Returns (contents, times, values) where values[e][field] is an array over
    the rows for element e and field in STORES + TERMS + ("floors",).
    """
    contents, rows = {}, []
    with open(path) as f:
        for line in f:
            if line.startswith("% content "):
                parts = line.split()
                contents[parts[2]] = [float(v) for v in parts[3:]]
            elif line.strip() and not line.startswith("%"):
                rows.append([float(v) for v in line.split()])
    if not rows:
        raise ValueError(path + " holds no rows")
    a = np.array(rows)
    fields = STORES + TERMS + ("floors",)
    if a.shape[1] != 1 + len(ELEMENTS) * len(fields):
        raise ValueError("%s: rows of %d fields, %d expected" % (path, a.shape[1], 1 + len(ELEMENTS) * len(fields)))
    values = {}
    for i, e in enumerate(ELEMENTS):
        base = 1 + i * len(fields)
        values[e] = {name: a[:, base + j] for j, name in enumerate(fields)}
    return contents, a[:, 0], values


def inflow_table(path):
    """Per day the inflow volume [m3] and each column's concentration, in date order."""
    with open(path) as f:
        lines = f.read().splitlines()
    header = next(i for i, l in enumerate(lines) if l.startswith("Date"))
    names = lines[header].split()
    days = []
    for line in lines[header + 1:]:
        parts = line.split()
        if len(parts) == len(names):
            days.append({n: float(p) for n, p in zip(names, parts) if n != "Stream"})
    return days


def setting(path, label):
    with open(path) as f:
        for line in f:
            if label in line:
                return line.split()[0]
    raise ValueError("%s holds no line with '%s'" % (path, label))


def element_mass(concentrations, contents, e):
    """g of element e per m3 of water with the given concentrations (symbol -> g m^-3)."""
    i = ELEMENTS.index(e)
    return sum(c * contents[s][i] for s, c in concentrations.items() if s in contents)


def check_budget(run, tolerance, profile_symbols, outflows, require_lake=False, unwritable=()):
    failures, lines = [], []
    contents, times, values = read_budget(os.path.join(run, "Files", "MassBudget.WC"))
    if len(times) < 2:
        return ["Files/MassBudget.WC holds fewer than two rows"], ""
    # A row is written at the start of a step, before the step changes the
    # state, at the model time of the step's end: the start's day of the
    # year plus the days elapsed. The lake applies a day's inflows and
    # outflows after its last step, so a row holds in its lake term those of
    # every day before the day of its step. With a print interval of whole
    # days the rows lie a whole number of days apart, and the days between
    # two rows are those whose flows the difference of their lake terms
    # holds.
    config = os.path.join(run, "config.txt")
    step_d = float(setting(config, "simulation time step")) / 86400.0
    start = setting(config, "start day")
    inflow = inflow_table(os.path.join(run, "inflow.txt"))
    offset = next((i for i, d in enumerate(inflow) if int(d["Date"]) == int(start)), None)

    def day_of(t):  # the day of the run, from 0, of the row at model time t
        return int(math.floor(t - int(start[4:]) - step_d + 1e-6))

    first_day, last_day = day_of(times[0]), day_of(times[-1])
    whole_days = offset is not None and abs((times[-1] - times[0]) - round(times[-1] - times[0])) < 0.5 * step_d
    for e in ELEMENTS:
        if e == "C" and "DIC" not in contents:
            lines.append("C: not checked: without inorganic carbon the carbon respired leaves by no named term")
            continue
        v = values[e]
        held = v["water"] + v["settled"] + v["benthic"]
        terms = sum(v[t] for t in TERMS)
        change = held[-1] - held[0]
        counted = (terms[-1] - terms[0]) + (v["floors"][-1] - v["floors"][0])
        brought = 0.0
        if whole_days:
            for d in range(first_day, last_day):
                if offset + d < len(inflow):
                    brought += inflow[offset + d]["VOL"] * element_mass(inflow[offset + d], contents, e)
        # What passed through the water: what it held at the first row, what
        # the inflows brought and what every other term moved. The settled
        # store and the benthic state do not count: a large bed that lies
        # still would make any error look small.
        moved = sum(abs(v[t][-1] - v[t][0]) for t in TERMS if t != "lake") + abs(v["floors"][-1] - v["floors"][0])
        through = abs(v["water"][0]) + abs(brought) + moved
        if through <= 0.0:
            continue
        residual = change - counted
        floors = v["floors"][-1] - v["floors"][0]
        lines.append("%s: held %.6g -> %.6g g, lake %.4g, air %.4g, sediment %.4g, burial %.4g, denitrification %.4g, "
                     "fixation %.4g, forcing %.4g, floors %.4g; unaccounted %.2e of the throughput" %
                     (e, held[0], held[-1], *(v[t][-1] - v[t][0] for t in
                                              ("lake", "air", "sediment", "burial", "denitrification", "fixation",
                                               "forcing")), floors, residual / through))
        if not np.isfinite(residual) or abs(residual) > tolerance * through:
            failures.append("the %s budget does not close: %.6g g unaccounted for (%.2e of the %.6g g throughput, at "
                            "most %.0e)" % (e, residual, residual / through, through, tolerance))
        # The lake term against the inflows and outflows.
        if whole_days and outflows is not None:
            left = 0.0
            for d in range(first_day, last_day):
                for out in outflows:
                    if d < len(out["VOL"]):
                        left += out["VOL"][d] * element_mass({s: out[s][d] for s in out if s != "VOL"}, contents, e)
            lake = v["lake"][-1] - v["lake"][0]
            unwritten = [s for s, c in contents.items() if c[ELEMENTS.index(e)] != 0.0 and s not in profile_symbols]
            if unwritten:
                # An outflow the run does not write cannot be counted; one
                # the lake cannot write (a variable outside its output
                # symbols) is said so.
                if all(s in unwritable for s in unwritten):
                    lines.append("%s: lake term not checked: the lake writes no outflow of %s" %
                                 (e, " ".join(unwritten)))
                elif require_lake:
                    failures.append("the lake term of %s cannot be checked: the run writes no outflow of %s" %
                                    (e, " ".join(unwritten)))
                continue
            if abs(lake - (brought - left)) > tolerance * through:
                failures.append("the lake moved %.6g g of %s where the inflows brought %.6g g and %.6g g left "
                                "(%.2e of the throughput apart)" % (lake, e, brought, left,
                                                                     (lake - brought + left) / through))
    return failures, "\n".join("wqcheck: " + l for l in lines)


def check_files(run):
    """A run that did not end normally, and non-finite numbers in the text
    outputs under Files/."""
    failures = []
    if os.path.exists(os.path.join(run, "Files", "UNFINISHED.txt")):
        failures.append("Files/UNFINISHED.txt is there: the run that wrote Files/ did not end normally")
    for path in sorted(glob.glob(os.path.join(run, "Files", "**", "*"), recursive=True)):
        if not os.path.isfile(path):
            continue
        with open(path, errors="replace") as f:
            for n, line in enumerate(f, 1):
                if line.startswith("%"):
                    continue
                bad = ASTERISKS.search(line) or any(not math.isfinite(float(t)) for t in NUMBER.findall(line)
                                                   if re.search(r"nan|inf", t, re.IGNORECASE))
                if bad:
                    failures.append("%s line %d holds a value that is not a finite number: %s" %
                                    (os.path.relpath(path, run), n, line.strip()[:120]))
                    break
    return failures


# The lake writes a symbol into a netCDF name with these characters spelt out.
NETCDF_SPELLING = (("_X", "("), ("_Y", ")"), ("_p", "+"), ("_m", "-"))


def symbol_of(netcdf_name):
    for spelt, c in NETCDF_SPELLING:
        netcdf_name = netcdf_name.replace(spelt, c)
    return netcdf_name


def check_sediment_series(run):
    """Negative values in the data rows of the sediment series (Files/Sediment/NAME.SED)."""
    failures = []
    for path in sorted(glob.glob(os.path.join(run, "Files", "Sediment", "*.SED"))):
        symbol = os.path.basename(path)[:-len(".SED")]
        if symbol in SIGNED:
            continue
        with open(path, errors="replace") as f:
            if not f.readline().startswith(SEDIMENT_SERIES):
                continue
            rows = [line for line in f if not line.startswith("%")][1:]  # after the depth row
        for line in rows:
            values = [float(t) for t in NUMBER.findall(line)]
            if values and min(values) < 0.0:
                failures.append("the sediment of %s is negative (%.3g) at day %s" %
                                (symbol, min(values), line.split()[0]))
                break
    return failures


def read_profiles(run):
    with netCDF4.Dataset(os.path.join(run, "TRsim.nc")) as d:
        count = np.asarray(d.variables["tovralLayerCount"][:])
        heights = np.asarray(d.variables["tovralLAYER_HTS_Var"][:], dtype=float)
        prof = {}
        for name, var in d.variables.items():
            if name.startswith("tovral") and name.endswith("_Var") and name != "tovralLAYER_HTS_Var" \
                    and var.shape == heights.shape:
                prof[symbol_of(name[len("tovral"):-len("_Var")])] = np.ma.filled(var[:].astype(float), np.nan)
        outflows = []
        for pattern in ("overflow_%s_Var", "withdrawal_Outlet%s_Var"):
            if pattern % "VOL" not in d.variables:
                continue
            out = {"VOL": np.ma.filled(d.variables[pattern % "VOL"][:].astype(float), np.nan)}
            for name, var in d.variables.items():
                prefix, suffix = pattern.split("%s")
                if name.startswith(prefix) and name.endswith(suffix) and name != pattern % "VOL":
                    out[symbol_of(name[len(prefix):-len(suffix)])] = np.ma.filled(var[:].astype(float), np.nan)
            outflows.append(out)
    width = heights.shape[1]
    live = [slice(width - int(n), width) for n in count]
    return prof, live, outflows


SEDIMENT_SERIES = "%! PELUNA Sediment Time Series File"


def field_series(run, ref):
    """The K-th number of every data row of Files/NAME (a sediment series'
    first row, its layer depths, is no data row)."""
    name, k = ref.rsplit(":", 1)
    values = []
    with open(os.path.join(run, name)) as f:
        depths = f.readline().startswith(SEDIMENT_SERIES)
        f.seek(0)
        for line in f:
            parts = line.split()
            if line.startswith("%") or len(parts) < int(k):
                continue
            if depths:
                depths = False
                continue
            try:
                values.append(float(parts[int(k) - 1]))
            except ValueError:
                continue
    return np.array(values)


def moves(values):
    v = values[np.isfinite(values)]
    if v.size == 0 or not np.any(v != 0.0):
        return False
    scale = max(abs(v).max(), 1e-30)
    return (v.max() - v.min()) > 1e-6 * scale


def check(run, moving=(), tolerance=DEFAULT_TOLERANCE, require_lake=False, unwritable=()):
    failures = []
    prof, live, outflows = read_profiles(run)
    days = len(live)
    for s, p in prof.items():
        low, high = bound_of(s)
        vals = np.concatenate([p[i, live[i]] for i in range(days)]) if days else np.array([])
        if not np.all(np.isfinite(vals)):
            failures.append("the profiles of %s hold a value that is not a finite number" % s)
            continue
        if s not in SIGNED and vals.size and vals.min() < 0.0:
            failures.append("%s is negative (%.3g) in a profile" % (s, vals.min()))
        if vals.size and low != 0.0 and vals.min() < low:
            failures.append("%s falls to %.4g, below %.4g" % (s, vals.min(), low))
        if vals.size and vals.max() > high:
            failures.append("%s reaches %.4g, beyond %.4g" % (s, vals.max(), high))
    for out in outflows:
        for s, v in out.items():
            if not np.all(np.isfinite(v)):
                failures.append("the outflow of %s holds a value that is not a finite number" % s)
            elif s not in SIGNED and v.size and v.min() < 0.0:
                failures.append("the outflow carries negative %s (%.3g)" % (s, v.min()))
    failures += check_files(run)
    failures += check_sediment_series(run)
    _, _, budget = read_budget(os.path.join(run, "Files", "MassBudget.WC"))
    for e in ELEMENTS:
        if e in SIGNED_ELEMENTS:
            continue
        for store in STORES:
            if budget[e][store].min() < 0.0:
                failures.append("the %s store of %s is negative (%.3g g)" % (store, e, budget[e][store].min()))
    budget_failures, summary = check_budget(run, tolerance, set(prof), outflows, require_lake, unwritable)
    failures += budget_failures
    for ref in moving:
        if ":" in ref:
            series = field_series(run, ref)
        elif ref in prof:
            series = np.concatenate([prof[ref][i, live[i]] for i in range(days)])
        else:
            failures.append("%s is neither a profile of the run nor a field of Files/" % ref)
            continue
        if not moves(series):
            failures.append("%s does not move: %s all run" % (ref, "zero" if not np.any(series != 0.0)
                                                             else "on one value (%.6g)" % series[0]))
    return failures, summary


RESET_WARNING = "Resetting relevant locations to the"
FRESH_WATER_20C = 998.2  # kg m^-3
GRAVITY = 9.81
# How far a group's loss to the bed may stray from Stokes' law.
SETTLING_FACTOR = 1.5


def check_resets(run):
    """The model's warnings that it reset initial values out of bounds."""
    failures = []
    for name in ("peluna_confg.out", "tovral.log"):
        path = os.path.join(run, name)
        if not os.path.isfile(path):
            continue
        with open(path, errors="replace") as f:
            lines = f.read().splitlines()
        for i, line in enumerate(lines):
            if RESET_WARNING in line:
                what = " ".join(l.strip() for l in lines[max(0, i - 2):i + 1])
                failures.append("%s line %d: the model reset initial values: %s" % (name, i + 1, what))
    return failures


CONSTANT = re.compile(r"^\s*(\S+)\s+([A-Za-z_][A-Za-z0-9_]*)\((\d+)\)")


def read_constants(path):
    """name -> {index: value} of the lines 'VALUE NAME(INDEX) ...' of a constants file."""
    values = {}
    with open(path, errors="replace") as f:
        for line in f:
            m = CONSTANT.match(line)
            if m:
                try:
                    values.setdefault(m.group(2), {})[int(m.group(3))] = float(m.group(1))
                except ValueError:
                    continue
    return values


def read_configuration(path):
    """The '! name' items of pelunaConfig.txt: name -> the words before the '!'
    (aphy: the line after nphy)."""
    items = {}
    with open(path, errors="replace") as f:
        for line in f:
            if "!" in line:
                words, label = line.split("!", 1)
                if label.split():
                    items[label.split()[0].rstrip(":,")] = words.split()
    return items


def viscosity(t):
    """Dynamic viscosity of fresh water [Pa s] at t degC."""
    return 2.414e-5 * 10.0 ** (247.8 / (t + 133.15))


def water_density(t):
    """Density of fresh water [kg m^-3] at t degC."""
    return 1000.0 * (1.0 - (t + 288.9414) / (508929.2 * (t + 68.12963)) * (t - 3.9863) ** 2)


def stokes(rho_p, rho_w, d, t):
    """Sinking velocity [m/s, positive down] of a sphere of density rho_p and diameter d."""
    return (rho_p - rho_w) * GRAVITY * d * d / (18.0 * viscosity(t))


def series_rows(path):
    rows = []
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("%") or not line.strip():
                continue
            try:
                rows.append([float(t) for t in line.split()])
            except ValueError:
                continue
    return rows


def check_constants(run, prof, live):
    """The phytoplankton's settling constants, density stores and printed velocities."""
    failures = []
    const_path = os.path.join(run, "pelunaConst.txt")
    if not os.path.isfile(const_path):
        return ["--constants: the run holds no pelunaConst.txt"]
    c = read_constants(const_path)
    pw20 = c.get("pw20", {}).get(1)
    if pw20 is None:
        failures.append("pelunaConst.txt gives no pw20")
    elif abs(pw20 - FRESH_WATER_20C) > 1e-3 * FRESH_WATER_20C:
        failures.append("pelunaConst.txt gives the density of water at 20 degC pw20 as %g kg m^-3, not %g" %
                        (pw20, FRESH_WATER_20C))
    config = read_configuration(os.path.join(run, "pelunaConfig.txt"))
    groups = [int(g) for g in config.get("aphy", [])[:int(config.get("nphy", ["0"])[0])]]
    for g in groups:
        phvel = int(c.get("phvel", {}).get(g, -1))
        lo, hi = c.get("min_pd", {}).get(g), c.get("max_pd", {}).get(g)
        dia, ws = c.get("dia", {}).get(g), c.get("ws", {}).get(g)
        if phvel == 0:
            if lo is None or hi is None or not (900.0 <= lo < hi <= 1300.0):
                failures.append("phytoplankton group %d: cell densities min_pd %s, max_pd %s kg m^-3 are not a range "
                                "within 900-1300" % (g, lo, hi))
            if dia is None or not (5e-7 <= dia <= 5e-4):
                failures.append("phytoplankton group %d: cell diameter dia %s m is not within 0.5-500 um" % (g, dia))
        elif phvel == 1 and (ws is None or abs(ws) > 1e-4):
            failures.append("phytoplankton group %d: settling velocity ws %s m/s is beyond 1e-4 m/s (8.6 m/d)" %
                            (g, ws))
    # The density stores, as densities.
    bounds = {}
    for g in groups:
        if int(c.get("phvel", {}).get(g, -1)) == 0:
            bounds[g] = (c["min_pd"][g], c["max_pd"][g])
    days = len(live)
    for s in sorted(prof):
        if not s.startswith("DN_") or not bounds:
            continue
        owners = [b for b in prof if not b.startswith("DN_") and b.startswith(s[3:])]
        if len(owners) != 1:
            continue
        lo = min(b[0] for b in bounds.values())
        hi = max(b[1] for b in bounds.values())
        dn = np.concatenate([prof[s][i, live[i]] for i in range(days)])
        b = np.concatenate([prof[owners[0]][i, live[i]] for i in range(days)])
        ratio = dn[b > 0.0] / b[b > 0.0]
        if ratio.size and (ratio.min() < 0.99 * lo or ratio.max() > 1.01 * hi):
            failures.append("the density store %s over %s ranges %.5g-%.5g kg m^-3, beyond min_pd-max_pd %g-%g" %
                            (s, owners[0], ratio.min(), ratio.max(), lo, hi))
    # The velocity the group's series prints against the one its constants give.
    mus = (viscosity(0.0), viscosity(30.0))
    for path in sorted(glob.glob(os.path.join(run, "Files", "*.WC"))):
        symbol = os.path.basename(path)[:-3]
        g = next((g for g in groups if PHYTO_SYMBOLS.get(g) == symbol), None)
        if g is None:
            continue
        phvel = int(c.get("phvel", {}).get(g, -1))
        for row in series_rows(path):
            w, rho = row[-3], row[-1]
            if phvel == 0 and rho > 0.0:
                d = c["dia"][g]
                fast = max(abs(stokes(rho, water_density(t), d, t)) for t in (0.0, 4.0, 30.0))
                slow = min(abs(stokes(rho, water_density(t), d, t)) for t in (0.0, 4.0, 30.0))
            elif phvel == 1:
                fast = abs(c["ws"][g]) * mus[0] / viscosity(20.0) * 1.01
                slow = abs(c["ws"][g]) * mus[1] / viscosity(20.0) * 0.99
            else:
                continue
            # The distance limit only slows a cell; a cell of the water's own
            # density hardly moves.
            if abs(w) > 2.0 * fast + 1e-12 or (slow > 1e-9 and abs(w) < 0.5 * slow and abs(w) > 0.0 and phvel == 1):
                failures.append("Files/%s at day %g: phytoplankton group %d sinks at %.3g m/s where its constants "
                                "give %.3g-%.3g m/s" % (os.path.basename(path), row[0], g, -w, slow, fast))
                break
    return failures


# The biomass symbol of each phytoplankton group number.
PHYTO_SYMBOLS = {1: "DINOF", 2: "CYANO", 3: "NODUL", 4: "CHLOR", 5: "CRYPT", 6: "MDIAT", 7: "FDIAT"}


def interpolation_table(path):
    """z [m], A [m2], V [m3] of the lake's 1 mm interpolation table (morphinterp.out)."""
    z, a, v = [], [], []
    inside = False
    with open(path) as f:
        for line in f:
            if "==== Interpolation Table ====" in line:
                inside = True
                next(f)
                continue
            if inside:
                parts = line.split()
                if len(parts) != 5:
                    break
                z.append(float(parts[0]))
                a.append(float(parts[1]))
                v.append(float(parts[3]))
    if not z:
        raise ValueError(path + " holds no interpolation table")
    return np.array(z), np.array(a), np.array(v)


def volume_below(h, table):
    """Volume [m3] below height h, the area linear within each step of the table."""
    z, a, v = table
    i = max(0, min(int(np.searchsorted(z, h, side="right")) - 1, len(z) - 2))
    dz = h - z[i]
    k = (a[i + 1] - a[i]) / (z[i + 1] - z[i])
    return v[i] + a[i] * dz + 0.5 * k * dz * dz


def check_settling(run, symbols, prof, live, outflows):
    """Each suspended-solid group's loss to the bed against Stokes' law; the
    failures and one line per group."""
    failures, lines = [], []
    sediment = read_constants(os.path.join(run, "pelunaSediment.txt"))
    config = read_configuration(os.path.join(run, "pelunaConfig.txt"))
    resuspension = config.get("resuf", ["F"])[0].upper().startswith("T")
    table = interpolation_table(os.path.join(run, "morphinterp.out"))
    z, a, _ = table

    with netCDF4.Dataset(os.path.join(run, "TRsim.nc")) as d:
        heights = np.asarray(d.variables["tovralLAYER_HTS_Var"][:], dtype=float)
    temps = prof.get("TEMPTURE")
    config_path = os.path.join(run, "config.txt")
    start = setting(config_path, "start day")
    inflow = inflow_table(os.path.join(run, "inflow.txt"))
    offset = next((i for i, d in enumerate(inflow) if int(d["Date"]) == int(start)), 0)
    days = len(live)
    for s in symbols:
        m = re.fullmatch(r"SSOL(\d)", s)
        if not m or s not in prof:
            failures.append("--settling: %s is no suspended-solid profile of the run" % s)
            continue
        n = int(m.group(1))
        rho_p, dia = sediment.get("des", {}).get(n), sediment.get("diaSS", {}).get(n)
        if rho_p is None or dia is None:
            failures.append("--settling: pelunaSediment.txt gives no des(%d) or diaSS(%d)" % (n, n))
            continue
        mass, rate = [], []  # per profile: g in the lake, g/d Stokes deposits
        for p in range(days):
            h = heights[p, live[p]]
            below = np.append(h[1:], 0.0)
            conc = prof[s][p, live[p]]
            t = temps[p, live[p]] if temps is not None else np.full(h.shape, 10.0)
            vol = np.array([volume_below(top, table) - volume_below(bot, table) for top, bot in zip(h, below)])
            bed = np.interp(h, z, a) - np.interp(below, z, a)
            w = np.array([max(stokes(rho_p, water_density(ti), dia, ti), 0.0) for ti in t])
            mass.append(float(np.sum(conc * vol)))
            rate.append(float(np.sum(conc * w * bed)) * 86400.0)
        lost = expected = 0.0
        for p in range(days - 1):
            flows = 0.0
            if offset + p < len(inflow):
                flows += inflow[offset + p]["VOL"] * inflow[offset + p].get(s, 0.0)
            for out in outflows:
                if "VOL" in out and s in out and p < len(out["VOL"]):
                    flows -= float(out["VOL"][p]) * float(out[s][p])
            lost += mass[p] - mass[p + 1] + flows
            expected += 0.5 * (rate[p] + rate[p + 1])
        held = sum(mass[:-1])
        w_mean = stokes(rho_p, water_density(10.0), dia, 10.0)
        lines.append("%s (des %g kg m^-3, diaSS %g um, Stokes %.3g m/d at 10 degC): %.4g t left the water beyond "
                     "its flows over %d days, %.4g t by Stokes' law (ratio %.3g)%s" %
                     (s, rho_p, dia * 1e6, w_mean * 86400.0, lost / 1e6, days - 1, expected / 1e6,
                      lost / expected if expected > 0.0 else float("nan"),
                      "; settling time %.3g d (Stokes %.3g d)" % (held / lost, held / expected)
                      if lost > 0.0 and expected > 0.0 else ""))
        if expected <= 0.0:
            continue
        if lost > SETTLING_FACTOR * expected:
            failures.append("%s left the water %.3g times as fast as Stokes' law lets particles of %g kg m^-3 and "
                            "%g um settle (%.4g t against %.4g t over %d days)" %
                            (s, lost / expected, rho_p, dia * 1e6, lost / 1e6, expected / 1e6, days - 1))
        elif not resuspension and lost < expected / SETTLING_FACTOR:
            failures.append("%s left the water at %.3g times the rate Stokes' law gives particles of %g kg m^-3 and "
                            "%g um (%.4g t against %.4g t over %d days)" %
                            (s, lost / expected, rho_p, dia * 1e6, lost / 1e6, expected / 1e6, days - 1))
        if not resuspension and lost > 0.0 and held / lost < 1.0:
            failures.append("%s settles out of the lake in %.3g d, within hours" % (s, held / lost))
    return failures, lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("run")
    parser.add_argument("--moves", nargs="*", default=[])
    parser.add_argument("--tolerance", type=float, default=DEFAULT_TOLERANCE)
    parser.add_argument("--no-resets", action="store_true")
    parser.add_argument("--constants", action="store_true")
    parser.add_argument("--settling", nargs="*", default=[])
    args = parser.parse_args()
    failures, summary = check(args.run, args.moves, args.tolerance)
    if args.no_resets:
        failures += check_resets(args.run)
    if args.constants or args.settling:
        prof, live, outflows = read_profiles(args.run)
        if args.constants:
            failures += check_constants(args.run, prof, live)
        if args.settling:
            settling_failures, lines = check_settling(args.run, args.settling, prof, live, outflows)
            failures += settling_failures
            summary += "".join("\nwqcheck: " + l for l in lines)
    print(summary)
    for f in failures:
        print("wqcheck: " + f, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
