#!/usr/bin/env bash
# Runs one coupled Lough Feeagh example, the lake with the water-quality
# model, through the whole chain:
#   createTRsim (with the water-quality configuration) -> createTRref ->
#   extractTRinfo -> TOVRAL
#
#   examples/feeagh/run-coupled.sh EXAMPLE_DIR BIN_DIR WORK_DIR [DAYS]
#
# EXAMPLE_DIR holds the example's config.txt, inflow.txt and water-quality
# text files (pelunaConfig.txt and the files it names); the lake's other
# inputs come from examples/feeagh. BIN_DIR holds the programs, WORK_DIR
# receives the inputs, the netCDF files, the logs and the water-quality
# outputs in Files/; DAYS shortens the run (default: the two years of
# config.txt). Exits non-zero when a program fails or when TOVRAL does not
# complete its run. The caller checks the results.
set -euo pipefail
feeagh="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
example="$(cd "$1" && pwd)"
bin="$2"
work="$3"
days="${4:-}"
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
  cp "$example/$f" .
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
