#!/usr/bin/python3
"""Largest difference per variable between two TOVRAL runs.

    bench/compare_run.py REFERENCE_DIR RUN_DIR

Each folder holds a run's TRsim.nc, tr.log and morphinterp.out. The
reference is a copy of a run of an earlier build on the same inputs, for
instance the two-year example as bench/run.sh leaves it
(build/bench-feeagh/2y) after a run with the programs built from main,
copied aside before the changed programs run there. For every
variable of TRsim.nc the script prints the largest absolute difference over
the written values (entries beyond a profile's layer count are the file's
fill values in both and are compared like any other), and whether the two
agree exactly. It then compares tr.log line by line, ignoring the run's own
time stamps, and morphinterp.out line by line, and lists the first
differing lines.

Exit status: 0 when the two runs agree within the tolerances below, 1
otherwise. Tolerances: temperatures 1e-5 degC; every other variable, 4 units
in the last place of float32 of the variable's largest magnitude (round-off
of the single-precision arithmetic, not a change of physics).
"""
import sys

import netCDF4
import numpy as np

TEMP_TOL = 1e-5
ULPS = 4
STAMP_PREFIXES = ("START:", "END:")


def tolerance(name, ref):
    if "TEMP" in name.upper():
        return TEMP_TOL
    finite = ref[np.isfinite(ref)] if ref.dtype.kind == "f" else ref
    scale = float(np.max(np.abs(finite))) if finite.size else 0.0
    return ULPS * float(np.spacing(np.float32(scale))) if ref.dtype.kind == "f" else 0.0


def compare_nc(ref_path, run_path):
    ok = True
    a = netCDF4.Dataset(ref_path)
    b = netCDF4.Dataset(run_path)
    a.set_auto_mask(False)
    b.set_auto_mask(False)
    print(f"{'variable':36s} {'largest |diff|':>15s} {'tolerance':>11s}")
    for name, va in a.variables.items():
        if name not in b.variables:
            print(f"{name:36s} missing in the run")
            ok = False
            continue
        x = va[:]
        y = b.variables[name][:]
        if x.shape != y.shape:
            print(f"{name:36s} shape {x.shape} against {y.shape}")
            ok = False
            continue
        if x.dtype.kind in "SU":
            same = np.array_equal(x, y)
            print(f"{name:36s} {'equal' if same else 'DIFFERS':>15s}")
            ok &= same
            continue
        xd = x.astype(np.float64)
        yd = y.astype(np.float64)
        both_nan = np.isnan(xd) & np.isnan(yd)
        d = np.where(both_nan, 0.0, np.abs(xd - yd))
        worst = float(np.max(d)) if d.size else 0.0
        tol = tolerance(name, x)
        flag = "" if worst == 0.0 else ("  round-off" if worst <= tol else "  BEYOND TOLERANCE")
        print(f"{name:36s} {worst:15.6e} {tol:11.3e}{flag}")
        ok &= worst <= tol
    return ok


def compare_text(ref_path, run_path, skip_stamps):
    with open(ref_path, encoding="latin-1") as f:
        ra = f.read().splitlines()
    with open(run_path, encoding="latin-1") as f:
        rb = f.read().splitlines()
    diffs = []
    for i in range(max(len(ra), len(rb))):
        la = ra[i] if i < len(ra) else "<missing>"
        lb = rb[i] if i < len(rb) else "<missing>"
        if la == lb or (skip_stamps and la.lstrip().startswith(STAMP_PREFIXES) and lb.lstrip().startswith(STAMP_PREFIXES)):
            continue
        diffs.append((i + 1, la, lb))
    name = run_path.rsplit("/", 1)[-1]
    print(f"{name}: {len(ra)} and {len(rb)} lines, {len(diffs)} differ")
    for n, la, lb in diffs[:10]:
        print(f"  line {n}:\n    - {la}\n    + {lb}")
    return not diffs


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    ref, run = sys.argv[1], sys.argv[2]
    ok = compare_nc(f"{ref}/TRsim.nc", f"{run}/TRsim.nc")
    ok &= compare_text(f"{ref}/tr.log", f"{run}/tr.log", True)
    ok &= compare_text(f"{ref}/morphinterp.out", f"{run}/morphinterp.out", False)
    print("agree" if ok else "DIFFER")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
