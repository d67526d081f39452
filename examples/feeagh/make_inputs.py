#!/usr/bin/python3
"""Builds the suite's text input files for Lough Feeagh from the LakeEnsemblR CSV files.

    /usr/bin/python3 examples/feeagh/make_inputs.py [--start 2005-01-01] [--end 2006-12-31]
                                                    [--data DIR] [--out DIR] [--bbl-dissipation C]

Writes profile.txt, params.txt, config.txt, morphometry.txt, met_daily.txt,
inflow.txt, withdrawal.txt, the observed temperatures of the period
(observed_temperature.csv, read by validate.py) and a copy of the data
licence into the output folder (default: the folder of this script).
The conversions are described in README.md beside this script.
"""

import argparse
import csv
import datetime as dt
import math
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DATA = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "data", "feeagh"))

BATHY_CSV = "LakeEnsemblR_bathymetry_standard.csv"
MET_CSV = "LakeEnsemblR_meteo_standard_daily.csv"
INFLOW_CSV = "LakeEnsemblR_inflow_standard_round.csv"
OBS_CSV = "LER_feeagh_wtemp_profile_1day_2004-2016.csv"
LICENSE = "LICENSE-MIT.txt"

# Site.
LATITUDE_DEG = 53.9
SURFACE_ELEV_M = 15.0            # lake surface and crest, m above mean sea level
WIND_SENSOR_ABOVE_SURFACE_M = 10.0

# Run set-up.
TIME_STEP_S = 3600
OUTPUT_INTERVAL_DAYS = 1
LIGHT_EXTINCTION_PER_M = 1.0     # humic, brown-water lake; an assumed site value, not fitted
MIN_LAYER_M = 0.5
MAX_LAYER_M = 1.5
INIT_LAYER_M = 1.0               # thickness of the layers of the initial profile
OUTPUT_SELECTIONS = ("TEMPTURE", "SALINITY", "DENSITY")

# The one combined inflow enters at the surface and runs down the bed as an
# underflow; channel half angle and bed slope in degrees, bed drag coefficient.
STREAM = ("SURF", 80.0, 1.5, 0.016, "Inflow")
OUTLET_NAME = "Outlet"

TYPICAL_BBL_DISSIPATION = 1.4e-5

# Model parameters at their typical values (not tuned to the observations).
PARAMS = [
    ("1.3e-03", "aerodynamic momentum transport coefficient at 10 m (-)"),
    ("0.08", "mean albedo of water (-)"),
    ("0.96", "emissivity of water (-)"),
    ("3.0", "critical wind speed (m/s)"),
    ("43200", "output time of day (s after midnight)"),
    ("0.012", "bubbler plume entrainment coefficient (-)"),
    ("0.083", "buoyant plume entrainment coefficient (-)"),
    ("0.06", "shear production efficiency (-)"),
    ("0.20", "potential energy mixing coefficient (-)"),
    ("0.06", "wind stirring efficiency (-)"),
    ("1.0e+07", "effective surface area coefficient (m^2)"),
    ("%g", "bottom-boundary-layer dissipation coefficient (-; 0 switches bottom-boundary-layer mixing off)"),
    ("200.0", "vertical mixing coefficient (-)"),
]

# Gaps in the inflow record up to this length are bridged linearly.
SHORT_GAP_DAYS = 7

# How far a profile may lie after the start day to serve as the initial profile.
MAX_PROFILE_LAG_DAYS = 7


def fail(msg):
    sys.stderr.write("make_inputs.py: " + msg + "\n")
    sys.exit(1)


def parse_date(text):
    try:
        return dt.date.fromisoformat(text)
    except ValueError:
        fail("not a date (YYYY-MM-DD): " + text)


def ordinal(day):
    """YYYYDDD, the suite's ordinal date."""
    return day.year * 1000 + day.timetuple().tm_yday


def read_rows(path):
    if not os.path.isfile(path):
        fail("missing data file " + path + " (give the data folder with --data)")
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    return rows[0], rows[1:]


def read_daily(path):
    """Rows of a daily CSV file keyed by date."""
    header, rows = read_rows(path)
    return header, {dt.date.fromisoformat(r[0][:10]): [float(v) for v in r[1:]] for r in rows}


def days_of(start, end):
    return [start + dt.timedelta(k) for k in range((end - start).days + 1)]


def complete_series(name, series, start, end):
    """The days start..end of a daily series; a missing day is an error."""
    missing = [d for d in days_of(start, end) if d not in series]
    if missing:
        fail("%s does not cover %s to %s: %d days missing, the first %s"
             % (name, start, end, len(missing), missing[0]))
    return {d: series[d] for d in days_of(start, end)}


def filled_series(name, series, start, end):
    """The days start..end of a daily series with gaps: a gap of up to
    SHORT_GAP_DAYS is bridged by a straight line between its neighbours, a
    longer one takes the mean of the same calendar day over the other years
    of the record. Returns the series and the number of days filled."""
    known = sorted(series)
    if start < known[0] or end > known[-1]:
        fail("%s runs from %s to %s only; choose a period inside it" % (name, known[0], known[-1]))
    by_calendar_day = {}
    for d, values in series.items():
        by_calendar_day.setdefault((d.month, min(d.day, 28) if d.month == 2 else d.day), []).append(values)
    result, filled = {}, 0
    for d in days_of(start, end):
        if d in series:
            result[d] = series[d]
            continue
        filled += 1
        before = max(k for k in known if k < d)
        after = min(k for k in known if k > d)
        if (after - before).days - 1 <= SHORT_GAP_DAYS:
            w = (d - before).days / (after - before).days
            result[d] = [a + w * (b - a) for a, b in zip(series[before], series[after])]
        else:
            same = by_calendar_day[(d.month, min(d.day, 28) if d.month == 2 else d.day)]
            result[d] = [sum(v) / len(same) for v in zip(*same)]
    return result, filled


def sat_vapour_pressure_hpa(t_c):
    """Saturation vapour pressure over water (Tetens), the form the lake model uses."""
    return math.exp(2.3026 * (7.5 * t_c / (t_c + 237.3) + 0.7858))


def interp(x, xs, ys):
    """Linear interpolation in sorted xs, held constant beyond the ends."""
    if x <= xs[0]:
        return ys[0]
    if x >= xs[-1]:
        return ys[-1]
    for i in range(1, len(xs)):
        if x <= xs[i]:
            w = (x - xs[i - 1]) / (xs[i] - xs[i - 1])
            return ys[i - 1] + w * (ys[i] - ys[i - 1])
    return ys[-1]


def write(path, lines):
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    ap = argparse.ArgumentParser(description="Build the Lough Feeagh input files of the suite.")
    ap.add_argument("--start", default="2005-01-01", help="first simulated day (default 2005-01-01)")
    ap.add_argument("--end", default="2006-12-31", help="last simulated day (default 2006-12-31)")
    ap.add_argument("--data", default=DEFAULT_DATA, help="folder of the CSV files (default %(default)s)")
    ap.add_argument("--out", default=HERE, help="output folder (default: this script's folder)")
    ap.add_argument("--bbl-dissipation", type=float, default=TYPICAL_BBL_DISSIPATION,
                    help="bottom-boundary-layer dissipation coefficient (default: the typical %(default)g;"
                         " 0 runs without bottom-boundary-layer mixing)")
    args = ap.parse_args()

    start, end = parse_date(args.start), parse_date(args.end)
    if end < start:
        fail("the end day lies before the start day")
    if start.year < 1900 or end.year > 2400:
        fail("the suite's dates run from 1900 to 2400")
    num_days = (end - start).days + 1
    period = "%s to %s" % (start, end)
    os.makedirs(args.out, exist_ok=True)

    def out(name):
        return os.path.join(args.out, name)

    # ---- Bathymetry: depths below the surface become elevations above msl.
    _, rows = read_rows(os.path.join(args.data, BATHY_CSV))
    bathy = sorted((float(r[0]), float(r[1])) for r in rows)   # (depth m, area m2), surface first
    max_depth = bathy[-1][0]
    zero_ht_elev = SURFACE_ELEV_M - max_depth                    # deepest point is height zero
    crest_elev = SURFACE_ELEV_M
    crest_area = bathy[0][1]
    stage = [(SURFACE_ELEV_M - d, a) for d, a in reversed(bathy)]  # lowest first

    # ---- Meteorology.
    met_header, met = read_daily(os.path.join(args.data, MET_CSV))
    met = complete_series(MET_CSV, met, start, end)
    col = {name: i - 1 for i, name in enumerate(met_header)}
    c_wind = col["Ten_Meter_Elevation_Wind_Speed_meterPerSecond"]
    c_tair = col["Air_Temperature_celsius"]
    c_rh = col["Relative_Humidity_percent"]
    c_sw = col["Shortwave_Radiation_Downwelling_wattPerMeterSquared"]
    c_lw = col["Longwave_Radiation_Downwelling_wattPerMeterSquared"]
    c_rain = col["Precipitation_millimeterPerDay"]

    # ---- Inflow.
    inflow_header, inflow = read_daily(os.path.join(args.data, INFLOW_CSV))
    inflow, inflow_filled = filled_series(INFLOW_CSV, inflow, start, end)
    icol = {name: i - 1 for i, name in enumerate(inflow_header)}
    c_q = icol["Flow_metersCubedPerSecond"]
    c_tin = icol["Water_Temperature_celsius"]
    c_sal = icol["Salinity_practicalSalinityUnits"]

    # ---- Storage table above the crest. Between two overflows (once a day)
    # the lake holds a day's inflow and rain above the crest; the table must
    # reach well above that or the model runs off its geometry.
    max_rise = max(inflow[d][c_q] * 86400.0 / crest_area + met[d][c_rain] / 1000.0 for d in met)
    top_above_crest = max(2.0, math.ceil(2.0 * max_rise))
    shore_slope = (bathy[0][1] - bathy[1][1]) / (bathy[1][0] - bathy[0][0])  # m2 of area per m of height
    for k in range(1, int(top_above_crest) + 1):
        stage.append((crest_elev + k, crest_area + shore_slope * k))

    # ---- Observations of the period.
    _, obs_rows = read_rows(os.path.join(args.data, OBS_CSV))
    obs = {}
    for r in obs_rows:
        day = dt.date.fromisoformat(r[0][:10])
        if start <= day <= end and r[2] not in ("", "NA", "NaN"):
            obs.setdefault(day, {})[float(r[1])] = float(r[2])
    days_with_profile = sorted(d for d in obs if len(obs[d]) >= 2)
    if not days_with_profile:
        fail("no observed profile in " + period)
    first = days_with_profile[0]
    if (first - start).days > MAX_PROFILE_LAG_DAYS:
        fail("the first observed profile of the period is on %s, more than %d days after the start;"
             " choose another start day" % (first, MAX_PROFILE_LAG_DAYS))

    # ---- profile.txt: layers of INIT_LAYER_M from the surface down, each
    # given the observed temperature interpolated to its mid-depth. A point is
    # the top of its layer, in m above the deepest point, lowest first.
    depths = sorted(obs[first])
    temps = [obs[first][d] for d in depths]
    tops = []
    d = 0.0
    while d < max_depth - 1e-6:
        tops.append(d)
        d += INIT_LAYER_M
    points = []
    for i, top in enumerate(tops):
        bottom = tops[i + 1] if i + 1 < len(tops) else max_depth
        points.append((max_depth - top, interp(0.5 * (top + bottom), depths, temps)))
    points.reverse()
    lines = ["Lough Feeagh: observed profile of %s on layers of %.1f m" % (first, INIT_LAYER_M),
             "%d      number of points" % len(points),
             "Height(m above deepest point)   Temperature(degC)   Salinity(psu)"]
    lines += ["%7.2f   %7.3f   0.0" % p for p in points]
    write(out("profile.txt"), lines)

    # ---- params.txt
    comment = "Lough Feeagh: model parameters at their typical values (not tuned)"
    if args.bbl_dissipation != TYPICAL_BBL_DISSIPATION:
        comment += ", bottom-boundary-layer dissipation %g" % args.bbl_dissipation
    lines = ["<#7>", comment]
    if args.bbl_dissipation < 0.0:
        fail("the bottom-boundary-layer dissipation coefficient cannot be negative")
    lines += ["%-10s %s" % ((v % args.bbl_dissipation) if "%" in v else v, text) for v, text in PARAMS]
    write(out("params.txt"), lines)

    # ---- config.txt
    lines = ["<#5>",
             "Lough Feeagh %s, hydrodynamics only" % period,
             "%-10d start day (YYYYDDD)" % ordinal(start),
             "%-10d simulation length (days)" % num_days,
             "F          water quality",
             "%-10d output interval (days)" % OUTPUT_INTERVAL_DAYS,
             "%-10.2f light extinction coefficient (m^-1)" % LIGHT_EXTINCTION_PER_M,
             "%-10.2f minimum layer thickness (m)" % MIN_LAYER_M,
             "%-10.2f maximum layer thickness (m)" % MAX_LAYER_M,
             "%-10d simulation time step (s)" % TIME_STEP_S,
             "%-10d number of output selections" % len(OUTPUT_SELECTIONS),
             " ".join(OUTPUT_SELECTIONS),
             "F          destratification",
             "T          non-neutral atmosphere: T stability-corrected surface fluxes, F neutral"]
    write(out("config.txt"), lines)

    # ---- morphometry.txt
    lines = ["<#3>",
             "Lough Feeagh (Co. Mayo, Ireland): surface and crest at %.1f m above msl, height zero at the"
             " deepest point (%.1f m)" % (SURFACE_ELEV_M, max_depth),
             "%-10.2f lake latitude (degrees)" % LATITUDE_DEG,
             "%-10.2f lake surface elevation (m above msl)" % SURFACE_ELEV_M,
             "1          number of inflow streams",
             "%s  %.1f  %.1f  %.3f  %s   inflow height, half angle, bed slope, drag coefficient, name" % STREAM,
             "%-10.2f elevation of height zero, the deepest point (m above msl)" % zero_ht_elev,
             "%-10.2f crest elevation (m above msl)" % crest_elev,
             "1          number of outlets",
             "%-10.2f outlet elevation (m above msl; it withdraws nothing)" % crest_elev,
             "%-10d number of storage-table rows" % len(stage),
             "Elevation(m above msl)   Area(m^2)"]
    lines += ["%9.2f   %14.3f" % s for s in stage]
    write(out("morphometry.txt"), lines)

    # ---- met_daily.txt
    lines = ["<#3>",
             "Lough Feeagh %s: daily means; SW and LW are W m^-2 means over the day, rain m per day" % period,
             "86400      input interval (s)",
             "INCIDENT_LW",
             "FLOATING  %.1f    wind-speed sensor height above the water surface (m)" % WIND_SENSOR_ABOVE_SURFACE_M,
             "Date  SW(W/m^2)  LW(W/m^2)  Tair(degC)  Pvapour(hPa)  Wind(m/s)  Rain(m)"]
    for day in sorted(met):
        m = met[day]
        tair = m[c_tair]
        pvap = m[c_rh] / 100.0 * sat_vapour_pressure_hpa(tair)
        lines.append("%d.0  %8.2f  %8.2f  %7.3f  %7.3f  %6.3f  %9.6f"
                     % (ordinal(day), m[c_sw], m[c_lw], tair, pvap, m[c_wind], m[c_rain] / 1000.0))
    write(out("met_daily.txt"), lines)

    # ---- inflow.txt
    lines = ["Lough Feeagh %s: combined daily inflow, volume m^3 per day" % period,
             "1          number of streams",
             STREAM[4],
             "Date  Stream  VOL  TEMP  SAL"]
    for day in sorted(inflow):
        q = inflow[day]
        lines.append("%d  1  %11.1f  %6.2f  %5.2f" % (ordinal(day), q[c_q] * 86400.0, q[c_tin], q[c_sal]))
    write(out("inflow.txt"), lines)

    # ---- withdrawal.txt: the water leaves over the crest, the outlet takes nothing.
    lines = ["Lough Feeagh %s: no withdrawal, the water leaves over the crest (m^3 per day)" % period,
             "1          number of outlets",
             "Date  " + OUTLET_NAME]
    lines += ["%d  0.0" % ordinal(start + dt.timedelta(k)) for k in range(num_days)]
    write(out("withdrawal.txt"), lines)

    # ---- Observed temperatures of the period, for validate.py.
    # One row per day, one column per depth (m below the surface), deg C;
    # an empty cell where the thermistor gave nothing.
    all_depths = sorted({depth for day in obs for depth in obs[day]})
    lines = ["date," + ",".join("%g" % depth for depth in all_depths)]
    for day in sorted(obs):
        lines.append(str(day) + "," + ",".join("%g" % obs[day][depth] if depth in obs[day] else ""
                                               for depth in all_depths))
    write(out("observed_temperature.csv"), lines)

    # The data are MIT-licensed; their notice travels with them.
    lic = os.path.join(args.data, LICENSE)
    if not os.path.isfile(lic):
        lic = os.path.join(args.data, os.pardir, LICENSE)
    if not os.path.isfile(lic):
        fail("missing the data licence " + LICENSE + " in or beside " + args.data)
    if os.path.realpath(lic) != os.path.realpath(out(LICENSE)):
        shutil.copyfile(lic, out(LICENSE))

    print("Lough Feeagh inputs for %s written to %s" % (period, args.out))
    print("  initial profile: observed on %s, %d points; storage table to %.1f m above the crest"
          % (first, len(points), top_above_crest))
    print("  inflow: %d of %d days filled in (gaps in the record)" % (inflow_filled, num_days))


if __name__ == "__main__":
    main()
