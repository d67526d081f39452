#!/usr/bin/env bash
# Times the lake model TOVRAL alone on the Lough Feeagh example.
#
#   bench/run.sh [BIN_DIR] [RUNS] [WORK_DIR]
#
# BIN_DIR holds the programs (default build/release/bin, an optimised build),
# RUNS is the number of timed runs (default 5), WORK_DIR the scratch folder
# (default build/bench-feeagh). The chain createTRsim -> createTRref ->
# extractTRinfo prepares the simulation file once; every timed run starts from
# a copy of it, since TOVRAL writes its results into the file it runs on.
# Prints the wall-clock time of each run, seconds per simulated year and the
# peak resident memory (from /usr/bin/time -v), with the targets beside them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ex="$root/examples/feeagh"
bin="${1:-$root/build/release/bin}"
runs="${2:-5}"
work="${3:-$root/build/bench-feeagh}"

target_s_per_year=0.1
target_peak_mb=50

if [ ! -x /usr/bin/time ]; then
  echo "bench/run.sh: /usr/bin/time is missing; install the Debian package 'time' (apt-get install time)" >&2
  exit 1
fi
for p in createTRsim createTRref extractTRinfo TOVRAL; do
  if [ ! -x "$bin/$p" ]; then
    echo "bench/run.sh: no program $p in $bin (build the project optimised, or give the folder of the programs)" >&2
    exit 1
  fi
done
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "bench/run.sh: the number of runs must be a positive whole number, not '$runs'" >&2
  exit 1
fi
bin="$(cd "$bin" && pwd)"
mkdir -p "$work"
cd "$work"
rm -f ./*.nc ./*.out ./*.time tr.log

# Prepare the simulation file once.
for f in profile.txt params.txt config.txt morphometry.txt met_daily.txt inflow.txt withdrawal.txt; do
  cp "$ex/$f" .
done
prepare() {  # prepare LOG PROGRAM ARGS...
  local log="$1"
  shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log"
    echo "bench/run.sh: $(basename "$1") failed while preparing the simulation file" >&2
    exit 1
  fi
}
prepare createTRsim.out "$bin/createTRsim" profile.txt params.txt TRsim.nc
prepare createTRref.out "$bin/createTRref" morphometry.txt met_daily.txt inflow.txt withdrawal.txt TRref.nc
prepare extractTRinfo.out "$bin/extractTRinfo" TRref.nc TRsim.nc config.txt
mv TRsim.nc prepared.nc

# Simulated length: the configuration's number of days (line 4) and its time step (line 10).
days=$(awk 'NR == 4 {print $1}' config.txt)
step=$(awk 'NR == 10 {print $1}' config.txt)
years=$(awk -v d="$days" 'BEGIN {printf "%.6f", d / 365.25}')

echo "TOVRAL on Lough Feeagh: $days days (${years} years) at ${step} s steps, $runs runs"
echo "programs: $bin"
printf "%5s %12s %14s %14s\n" "run" "wall (s)" "s per year" "peak RSS (MB)"
for ((i = 1; i <= runs; i++)); do
  cp prepared.nc TRsim.nc
  rm -f tr.log morphinterp.out
  t0=$(date +%s%N)
  if ! /usr/bin/time -v -o "run$i.time" "$bin/TOVRAL" >"tovral$i.out" 2>&1; then
    tail -n 20 "tovral$i.out"
    echo "bench/run.sh: TOVRAL failed on run $i (output in $work/tovral$i.out)" >&2
    exit 1
  fi
  t1=$(date +%s%N)
  wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.4f", (b - a) / 1e9}')
  rss_kb=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "run$i.time")
  echo "$wall $rss_kb" >>runs.txt.tmp
  awk -v w="$wall" -v y="$years" -v r="$rss_kb" -v i="$i" \
    'BEGIN {printf "%5d %12.4f %14.4f %14.1f\n", i, w, w / y, r / 1024}'
done

# Summary: the median and the fastest run, the largest peak memory.
sort -n runs.txt.tmp | awk -v y="$years" -v ts="$target_s_per_year" -v tm="$target_peak_mb" '
  { wall[NR] = $1; if ($2 > rss) rss = $2 }
  END {
    n = NR
    med = (n % 2) ? wall[(n + 1) / 2] : (wall[n / 2] + wall[n / 2 + 1]) / 2
    printf "\nseconds per simulated year: %.4f median, %.4f fastest   (target at most %.2f: %s)\n",
           med / y, wall[1] / y, ts, (med / y <= ts) ? "met" : "MISSED"
    printf "peak resident memory:       %.1f MB                 (target under %d MB: %s)\n",
           rss / 1024, tm, (rss / 1024 < tm) ? "met" : "MISSED"
  }'
rm -f runs.txt.tmp
echo "Run files in $work (tovral<N>.out, run<N>.time; tr.log and TRsim.nc of the last run)."
