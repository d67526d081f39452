#!/usr/bin/python3
"""Compares the simulated temperature profiles of a TOVRAL run with observations.

    /usr/bin/python3 examples/feeagh/validate.py [TRsim.nc] [--obs observed_temperature.csv]

Prints, per observed depth and overall, the number of matched days, the bias
(simulated minus observed) and the RMSE in degrees C, and the same for the
surface-minus-bottom temperature difference (shallowest minus deepest observed
depth). A profile is matched with the observation of its date: profiles are
written once a day at the output time of day, and the observations are daily
means. Exits 1 when the run did not write all its profiles or the overall RMSE
is not a finite number, 2 when the files cannot be used.
"""

import argparse
import csv
import datetime as dt
import math
import os
import sys

import numpy as np
from netCDF4 import Dataset

HERE = os.path.dirname(os.path.abspath(__file__))

FILL = -9999.9             # fill of the profile variables
JD_UNIX_EPOCH = 2440587.5  # Julian day number of 1970-01-01 00:00
EPOCH = dt.date(1970, 1, 1)


def die(msg, code=2):
    sys.stderr.write("validate.py: " + msg + "\n")
    sys.exit(code)


def read_observations(path):
    """{date: {depth m: temperature C}} from the wide CSV written by make_inputs.py."""
    try:
        with open(path, newline="") as f:
            rows = list(csv.reader(f))
    except OSError as e:
        die("cannot read the observations: %s" % e)
    depths = [float(h) for h in rows[0][1:]]
    obs = {}
    for row in rows[1:]:
        if not row:
            continue
        day = dt.date.fromisoformat(row[0])
        obs[day] = {d: float(v) for d, v in zip(depths, row[1:]) if v.strip() not in ("", "NA", "NaN")}
    return depths, obs


def profile_date(jd):
    """Calendar day of a profile time. A profile written at the very end of a
    day (midnight) belongs to the day that has just ended, hence the second."""
    days = jd - JD_UNIX_EPOCH - 1.0 / 86400.0
    return EPOCH + dt.timedelta(days=math.floor(days))


def read_profiles(path):
    """The profiles the run wrote as (date, depths of the layer mid-heights
    below the surface, temperatures), surface first; the number of profile
    records of the file; and what ended the reading early (None when all
    records were read)."""
    try:
        nc = Dataset(path)
    except OSError as e:
        die("cannot open the simulation file %s: %s" % (path, e))
    nc.set_auto_mask(False)
    for name in ("tovralTime", "tovralLayerCount", "tovralLAYER_HTS_Var", "tovralTEMPTURE_Var"):
        if name not in nc.variables:
            if name == "tovralTEMPTURE_Var" and "tovralTime" in nc.variables:
                die("the run wrote no temperature profiles: put TEMPTURE among the output selections")
            die("%s holds no results (no variable %s): did TOVRAL run on it?" % (path, name), 1)
    total = len(nc.dimensions["tovralTotNumOfProfiles"])
    written = int(nc.getncattr("numProfsWritten")) if "numProfsWritten" in nc.ncattrs() else total
    times = nc.variables["tovralTime"][:]
    counts = nc.variables["tovralLayerCount"][:]
    heights = nc.variables["tovralLAYER_HTS_Var"][:]
    temps = nc.variables["tovralTEMPTURE_Var"][:]
    nc.close()

    profiles = []
    for p in range(total):
        if p >= written:
            return profiles, total, "the run wrote %d of its %d profiles: it did not complete" % (written, total)
        n = int(counts[p])
        jd = float(times[p])
        if not (0 < n <= heights.shape[1]) or not (0.0 < jd < 1.0e7):
            return profiles, total, "profile %d has no valid time or layer count" % (p + 1)
        # The wet layers fill the last n positions, the surface layer first.
        tops = heights[p, -n:].astype(float)
        t = temps[p, -n:].astype(float)
        ok = np.isfinite(tops) & np.isfinite(t) & (np.abs(tops - FILL) > 1e-3) & (np.abs(t - FILL) > 1e-3)
        if not ok.all():
            return profiles, total, "profile %d (%s) holds heights or temperatures that are not numbers" % (
                p + 1, profile_date(jd))
        order = np.argsort(tops)                     # bottom first
        tops, t = tops[order], t[order]
        bottoms = np.concatenate(([0.0], tops[:-1]))
        depth = tops[-1] - 0.5 * (tops + bottoms)    # below the surface, decreasing
        profiles.append((profile_date(jd), depth[::-1], t[::-1]))
    return profiles, total, None


def stats(diffs):
    a = np.asarray(diffs, dtype=float)
    if a.size == 0:
        return 0, float("nan"), float("nan")
    return a.size, float(a.mean()), float(math.sqrt((a * a).mean()))


def main():
    ap = argparse.ArgumentParser(description="Validate simulated temperatures against observations.")
    ap.add_argument("simfile", nargs="?", default="TRsim.nc", help="simulation file (default TRsim.nc)")
    ap.add_argument("--obs", default=os.path.join(HERE, "observed_temperature.csv"),
                    help="observed temperatures (default: observed_temperature.csv beside this script)")
    args = ap.parse_args()

    depths, obs = read_observations(args.obs)
    profiles, total, problem = read_profiles(args.simfile)

    per_depth = {d: [] for d in depths}
    diff_sim_obs = []
    top, bottom = depths[0], depths[-1]
    for day, z, t in profiles:
        seen = obs.get(day)
        if not seen:
            continue
        at = {d: float(np.interp(d, z, t)) for d in seen}
        for d, value in seen.items():
            per_depth[d].append(at[d] - value)
        if top in seen and bottom in seen:
            diff_sim_obs.append((at[top] - at[bottom]) - (seen[top] - seen[bottom]))

    first = profiles[0][0] if profiles else None
    last = profiles[-1][0] if profiles else None
    print("Simulated minus observed water temperature (deg C)")
    print("simulation file: %s   profiles: %d of %d%s" % (args.simfile, len(profiles), total,
          "   (%s to %s)" % (first, last) if profiles else ""))
    print("observations:    %s" % args.obs)
    print()
    print("%-24s %6s %8s %8s" % ("depth (m)", "days", "bias", "RMSE"))
    everything = []
    for d in depths:
        n, bias, rmse = stats(per_depth[d])
        everything += per_depth[d]
        print("%-24s %6d %8.3f %8.3f" % ("%g" % d, n, bias, rmse))
    n_all, bias_all, rmse_all = stats(everything)
    print("%-24s %6d %8.3f %8.3f" % ("all depths", n_all, bias_all, rmse_all))
    n, bias, rmse = stats(diff_sim_obs)
    print("%-24s %6d %8.3f %8.3f" % ("surface-bottom (%g-%g)" % (top, bottom), n, bias, rmse))

    status = 0
    if problem:
        print("\nFAILED: " + problem + ".")
        status = 1
    if not math.isfinite(rmse_all):
        print("\nFAILED: the overall RMSE is not a finite number.")
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
