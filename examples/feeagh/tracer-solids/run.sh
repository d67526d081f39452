#!/usr/bin/env bash
# Runs the coupled Lough Feeagh example: the lake with a conservative tracer
# and two suspended-solid groups (static sediment, no biology), through the
# chain of ../run-coupled.sh, then checks the run with check.py.
#
#   examples/feeagh/tracer-solids/run.sh [BIN_DIR] [WORK_DIR] [DAYS] [TRACER_TOLERANCE]
#
# BIN_DIR holds the programs (default build/release/bin), WORK_DIR receives the
# inputs, the netCDF files, the logs and the water-quality outputs in Files/
# (default build/feeagh-wq-run); DAYS shortens the run (default: the two
# years of config.txt); TRACER_TOLERANCE is the check's bound on the
# tracer's daily balance, relative to the tracer in the lake (default 1e-5).
# Exits non-zero when a program fails, when TOVRAL does
# not complete its run or when the check fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
work="${2:-$root/build/feeagh-wq-run}"
python=/usr/bin/python3   # Debian's, with numpy and netCDF4 (scripts/setup)
bash "$here/../run-coupled.sh" "$here" "${1:-$root/build/release/bin}" "$work" "${3:-}"
echo "== check"
"$python" "$here/check.py" "$work" "${4:-1e-5}"
# Every value finite and bounded, no negative concentration, the named
# variables moving and the budgets of the model's Files/MassBudget.WC closed.
"$python" "$root/scripts/wqcheck.py" "$work" --moves COL SSOL1 SSOL2
