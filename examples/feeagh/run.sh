#!/usr/bin/env bash
# Runs the whole chain on the Lough Feeagh example and validates the result:
# createTRsim -> createTRref -> extractTRinfo -> TOVRAL -> validate.py.
#
#   examples/feeagh/run.sh [BIN_DIR] [WORK_DIR]
#
# BIN_DIR holds the programs (default build/release/bin), WORK_DIR receives the
# inputs, the netCDF files and the logs (default build/feeagh-run). Exits
# non-zero when a program fails, when TOVRAL does not complete its run or when
# the validation fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
bin="${1:-$root/build/release/bin}"
work="${2:-$root/build/feeagh-run}"
python=/usr/bin/python3   # Debian's, with numpy and netCDF4 (scripts/setup)
for p in createTRsim createTRref extractTRinfo TOVRAL; do
  if [ ! -x "$bin/$p" ]; then
    echo "run.sh: no program $p in $bin (build the project, or give the folder of the programs)" >&2
    exit 1
  fi
done
bin="$(cd "$bin" && pwd)"

mkdir -p "$work"
work="$(cd "$work" && pwd)"
cd "$work"
# A fresh start: TOVRAL writes its results into TRsim.nc and cannot run twice on it.
rm -f TRsim.nc TRref.nc tr.log morphinterp.out ./*.out validation.txt
inputs=(profile.txt params.txt config.txt morphometry.txt met_daily.txt inflow.txt withdrawal.txt)
for f in "${inputs[@]}"; do cp "$here/$f" .; done

step() {  # step NAME LOG PROGRAM ARGS...: runs a program, its output to LOG
  local name="$1" log="$2"
  shift 2
  echo "== $name"
  if ! "$@" >"$log" 2>&1; then
    cat "$log"
    echo "run.sh: $name failed (output above, also in $work/$log)" >&2
    exit 1
  fi
}

step createTRsim createTRsim.out "$bin/createTRsim" profile.txt params.txt TRsim.nc
step createTRref createTRref.out "$bin/createTRref" morphometry.txt met_daily.txt inflow.txt withdrawal.txt TRref.nc
step extractTRinfo extractTRinfo.out "$bin/extractTRinfo" TRref.nc TRsim.nc config.txt
step TOVRAL tovral.out "$bin/TOVRAL"

echo "== validation"
status=0
"$python" "$here/validate.py" TRsim.nc --obs "$here/observed_temperature.csv" | tee validation.txt || status=$?

echo
echo "Results in $work:"
echo "  TRsim.nc         simulation file with the simulated profiles"
echo "  TRref.nc         reference file built from the inputs"
echo "  tr.log           TOVRAL's run log; morphinterp.out its morphometry tables"
echo "  *.out            the programs' messages"
echo "  validation.txt   the validation table"
exit "$status"
