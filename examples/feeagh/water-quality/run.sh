#!/usr/bin/env bash
# Runs the Lough Feeagh water-quality example: the two years of the
# hydrodynamic example with oxygen, nitrogen, phosphorus, silica, organic
# matter, bacteria, two phytoplankton groups, zooplankton and static
# sediment, then checks the run with check.py:
#   createTRsim (with the water-quality configuration) -> createTRref ->
#   extractTRinfo -> TOVRAL -> check.py
#
#   examples/feeagh/water-quality/run.sh [BIN_DIR] [WORK_DIR] [DAYS]
#
# BIN_DIR holds the programs (default build/release/bin), WORK_DIR receives the
# inputs, the netCDF files, the logs and the water-quality outputs in Files/
# (default build/feeagh-wq-bio-run); DAYS shortens the run (default: the two
# years of config.txt). Exits non-zero when a program fails, when TOVRAL does
# not complete its run or when the check fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
feeagh="$(cd "$here/.." && pwd)"
root="$(cd "$feeagh/../.." && pwd)"
bin="${1:-$root/build/release/bin}"
work="${2:-$root/build/feeagh-wq-bio-run}"
days="${3:-}"
python=/usr/bin/python3   # Debian's, with numpy and netCDF4 (scripts/setup)
for p in createTRsim createTRref extractTRinfo TOVRAL; do
  if [ ! -x "$bin/$p" ]; then
    echo "run.sh: no program $p in $bin (build the project, or give the folder of the programs)" >&2
    exit 1
  fi
done
if [ -n "$days" ] && ! [[ "$days" =~ ^[1-9][0-9]*$ ]]; then
  echo "run.sh: the number of days must be a positive whole number, not '$days'" >&2
  exit 1
fi
bin="$(cd "$bin" && pwd)"

mkdir -p "$work"
work="$(cd "$work" && pwd)"
cd "$work"
# A fresh start: TOVRAL writes its results into TRsim.nc and cannot run twice on it.
rm -rf TRsim.nc TRref.nc tr.log morphinterp.out ./*.out Files
for f in profile.txt params.txt morphometry.txt met_daily.txt withdrawal.txt; do cp "$feeagh/$f" .; done
for f in config.txt inflow.txt pelunaConfig.txt pelunaConst.txt pelunaGeochem.txt pelunaSediment.txt pelunaInit.txt; do
  cp "$here/$f" .
done
if [ -n "$days" ]; then
  sed -i "s/^730        simulation length/$(printf '%-10s' "$days") simulation length/" config.txt
fi

step() {  # step NAME LOG PROGRAM ARGS...: runs a program, its output to LOG
  local name="$1" log="$2"
  shift 2
  echo "== $name"
  if ! "$@" >"$log" 2>&1; then
    tail -n 30 "$log"
    echo "run.sh: $name failed (output above, also in $work/$log)" >&2
    exit 1
  fi
}

step createTRsim createTRsim.out "$bin/createTRsim" profile.txt params.txt pelunaConfig.txt TRsim.nc
step createTRref createTRref.out "$bin/createTRref" morphometry.txt met_daily.txt inflow.txt withdrawal.txt TRref.nc
step extractTRinfo extractTRinfo.out "$bin/extractTRinfo" TRref.nc TRsim.nc config.txt
step TOVRAL tovral.out "$bin/TOVRAL"
if ! grep -q "TOVRAL-PELUNA simulation completed" tovral.out; then
  echo "run.sh: TOVRAL did not complete its run (see $work/tovral.out)" >&2
  exit 1
fi
echo "== check"
"$python" "$here/check.py" "$work"
