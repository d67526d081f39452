#!/usr/bin/env bash
# Times the lake model TOVRAL alone on two Lough Feeagh runs:
#   2y  the example in examples/feeagh (2005-2006, 730 days);
#   5y  2011-2015 (1826 days), inputs made by examples/feeagh/make_inputs.py
#       into the scratch folder;
#   2y-wq  the coupled example examples/feeagh/tracer-solids: the 2y run with
#       water quality (a tracer and two suspended-solid groups), whose cost
#       per simulated year is compared with the hydrodynamic 2y run;
#   2y-bio  the water-quality example examples/feeagh/water-quality: the 2y
#       run with oxygen, nutrients, organic matter, bacteria, two
#       phytoplankton groups, zooplankton and static sediment, whose cost per
#       simulated year is held to a target of its own.
#
#   bench/run.sh [BIN_DIR] [RUNS] [WORK_DIR]
#
# BIN_DIR holds the programs (default build/release/bin, an optimised build),
# RUNS is the number of timed runs of each (default 5), WORK_DIR the scratch
# folder (default build/bench-feeagh). The chain createTRsim -> createTRref ->
# extractTRinfo prepares each simulation file once; every timed run starts
# from a copy of it, since TOVRAL writes its results into the file it runs on.
# The two runs are timed in alternation.
#
# Prints for each run the median wall-clock time, seconds per simulated year,
# the median processor time and the peak resident memory (from
# /usr/bin/time -v); the ratio of the two
# medians (a cost linear in simulated time gives about 5/2); the start-up
# time (TOVRAL in a folder without a simulation file, which stops at once);
# and, when valgrind is installed (BENCH_VALGRIND=0 skips it), the
# instructions each run executes. The targets are printed beside the figures,
# and, where one was measured, the peer's figure with the ratio of ours to it.
#
# BENCH_BASE=DIR names the programs of an earlier build (a folder with its
# TOVRAL): each timed run of the 2y and 2y-bio cases is then paired with a
# run of the earlier TOVRAL on the same prepared file, in alternation, and
# the ratios of the medians (ours over the earlier build's) are printed with
# the targets of a speed change, and so are the ratios of instructions.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ex="$root/examples/feeagh"
bin="${1:-$root/build/release/bin}"
runs="${2:-5}"
work="${3:-$root/build/bench-feeagh}"
python=/usr/bin/python3  # Debian's, with numpy and netCDF4 (scripts/setup)

target_ginstr=0.40   # G instructions of the two-year run
target_ratio=2.6     # five-year run against the two-year run
target_peak_mb=30
target_wq_ratio=2.0  # the coupled 2y run against the hydrodynamic one
target_bio_s_per_year=1.0  # wall time of the water-quality 2y run per simulated year
target_bio_ginstr=7.0      # G instructions of the water-quality 2y run
target_paired_2y=0.8       # paired with BENCH_BASE: wall time of the 2y run against the earlier build's
target_paired_bio=0.5      # and of the 2y-bio run

# The peer's figures, measured once on the same lake, forcing and 3600 s steps
# (a general 1-D lake model alone, and with a biogeochemical framework running
# a model of 3 phytoplankton groups, zooplankton, nutrients, oxygen, detritus
# and benthic fluff: 12 state variables on 47 levels). Quoted, not re-run.
peer_ginstr=1.561           # G instructions, hydrodynamic two-year run
peer_bio_ginstr=4.98        # G instructions, two-year run with its biogeochemistry
peer_text_mb=0.28           # MB of text written by the hydrodynamic two-year run
peer_ginstr_per_cpu_s=9.0   # G instructions per second of user time
peer_startup_minstr=23      # M instructions of the start-up
peer_per_variable=413       # instructions its biogeochemistry adds per state variable, level and step
# Its wall times were measured only beside ours, in paired runs on another
# machine: ours were 1.1-1.2 times its hydrodynamic run and 2.5 times its
# run with the biogeochemistry. They are printed as quoted.

# peer LABEL OURS PEER: the peer's figure and our figure over it.
peer() { awk -v o="$2" -v p="$3" -v l="$1" 'BEGIN { printf "    peer: %s %s; ratio %.2f\n", p, l, (p > 0) ? o / p : 0 }'; }

fail() {
  echo "bench/run.sh: $*" >&2
  exit 1
}

[ -x /usr/bin/time ] || fail "/usr/bin/time is missing; install the Debian package 'time' (apt-get install time)"
[ -x "$python" ] || fail "$python is missing; run scripts/setup"
for p in createTRsim createTRref extractTRinfo TOVRAL; do
  [ -x "$bin/$p" ] || fail "no program $p in $bin (build the project optimised, or give the folder of the programs)"
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || fail "the number of runs must be a positive whole number, not '$runs'"
bin="$(cd "$bin" && pwd)"
base="${BENCH_BASE:-}"
if [ -n "$base" ]; then
  [ -x "$base/TOVRAL" ] || fail "BENCH_BASE: no program TOVRAL in $base"
  base="$(cd "$base" && pwd)"
fi
mkdir -p "$work"
work="$(cd "$work" && pwd)"

inputs=(profile.txt params.txt config.txt morphometry.txt met_daily.txt inflow.txt withdrawal.txt)

# prepare CASE INPUT_DIR: the case's folder with its prepared simulation file.
prepare() {
  local dir="$work/$1" from="$2"
  rm -rf "$dir"
  mkdir -p "$dir"
  for f in "${inputs[@]}"; do cp "$from/$f" "$dir/"; done
  (
    cd "$dir"
    step() {  # step LOG PROGRAM ARGS...
      local log="$1"
      shift
      if ! "$@" >"$log" 2>&1; then
        cat "$log"
        fail "$(basename "$1") failed while preparing the simulation file in $dir"
      fi
    }
    step createTRsim.out "$bin/createTRsim" profile.txt params.txt TRsim.nc
    step createTRref.out "$bin/createTRref" morphometry.txt met_daily.txt inflow.txt withdrawal.txt TRref.nc
    step extractTRinfo.out "$bin/extractTRinfo" TRref.nc TRsim.nc config.txt
    mv TRsim.nc prepared.nc
  )
}

# prepare_wq CASE EXAMPLE: a coupled case, the water-quality part of
# examples/feeagh/EXAMPLE added by createTRsim.
prepare_wq() {
  local dir="$work/$1" wq="$ex/$2"
  rm -rf "$dir"
  mkdir -p "$dir"
  for f in profile.txt params.txt morphometry.txt met_daily.txt withdrawal.txt; do cp "$ex/$f" "$dir/"; done
  for f in config.txt inflow.txt pelunaConfig.txt pelunaConst.txt pelunaGeochem.txt pelunaSediment.txt pelunaInit.txt; do
    cp "$wq/$f" "$dir/"
  done
  (
    cd "$dir"
    "$bin/createTRsim" profile.txt params.txt pelunaConfig.txt TRsim.nc >createTRsim.out 2>&1 &&
      "$bin/createTRref" morphometry.txt met_daily.txt inflow.txt withdrawal.txt TRref.nc >createTRref.out 2>&1 &&
      "$bin/extractTRinfo" TRref.nc TRsim.nc config.txt >extractTRinfo.out 2>&1 ||
      fail "the coupled simulation file could not be prepared in $dir (see its *.out)"
    mv TRsim.nc prepared.nc
  )
}

# Simulated years of a case: the configuration's number of days (line 4).
years_of() { awk 'NR == 4 {printf "%.6f", $1 / 365.25}' "$work/$1/config.txt"; }
days_of() { awk 'NR == 4 {print $1}' "$work/$1/config.txt"; }

# run_once CASE N [PROGRAMS TAG]: one timed run; appends "wall rss_kb cpu" to
# CASE/runs.txt (cpu: user and system seconds, to 0.01 s; less disturbed by
# other load); with the folder of other programs and a tag, their TOVRAL is
# timed instead, into CASE/runs-TAG.txt.
run_once() {
  local dir="$work/$1" i="$2${4:+-$4}" bin="${3:-$bin}" runs_file="runs${4:+-$4}.txt"
  cd "$dir"
  cp prepared.nc TRsim.nc
  rm -rf tr.log morphinterp.out Files
  local t0 t1
  t0=$(date +%s%N)
  if ! /usr/bin/time -v -o "run$i.time" "$bin/TOVRAL" >"tovral$i.out" 2>&1; then
    tail -n 20 "tovral$i.out"
    fail "TOVRAL failed on run $i of $1 (output in $dir/tovral$i.out)"
  fi
  t1=$(date +%s%N)
  local rss cpu
  rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "run$i.time")
  cpu=$(awk -F: '/User time|System time/ {s += $2} END {print s}' "run$i.time")
  awk -v a="$t0" -v b="$t1" -v r="$rss" -v c="$cpu" 'BEGIN {printf "%.4f %d %.2f\n", (b - a) / 1e9, r, c}' >>"$runs_file"
  cd "$work"
}

# median FILE [COLUMN]: median of a column (default the first).
median() {
  awk -v c="${2:-1}" '{ print $c }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
peak_mb() { awk '{ if ($2 > m) m = $2 } END { printf "%.1f", m / 1024 }' "$1"; }

# instructions CASE [PROGRAMS]: instructions of one run under callgrind (of
# the TOVRAL in PROGRAMS when given).
instructions() {
  local dir="$work/$1" bin="${2:-$bin}"
  cd "$dir"
  cp prepared.nc TRsim.nc
  rm -rf tr.log morphinterp.out Files
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin/TOVRAL" >callgrind.out 2>callgrind.err ||
    fail "TOVRAL failed under valgrind on $1 (see $dir/callgrind.err)"
  awk '/Collected :/ {print $NF}' callgrind.err
  cd "$work"
}

echo "Preparing the simulation files in $work"
prepare 2y "$ex"
mkdir -p "$work/inputs-5y"
"$python" "$ex/make_inputs.py" --start 2011-01-01 --end 2015-12-31 --out "$work/inputs-5y" >"$work/make_inputs.out" 2>&1 ||
  { cat "$work/make_inputs.out"; fail "make_inputs.py could not make the five-year inputs"; }
prepare 5y "$work/inputs-5y"
prepare_wq 2y-wq tracer-solids
prepare_wq 2y-bio water-quality

echo "TOVRAL on Lough Feeagh at $(awk 'NR == 10 {print $1}' "$work/2y/config.txt") s steps, $runs runs of each, in alternation"
echo "programs: $bin"
[ -z "$base" ] || echo "paired with the earlier programs in $base (2y and 2y-bio)"
for c in 2y 5y 2y-wq 2y-bio; do rm -f "$work/$c/runs.txt" "$work/$c/runs-base.txt"; done
for ((i = 1; i <= runs; i++)); do
  run_once 2y "$i"
  [ -z "$base" ] || run_once 2y "$i" "$base" base
  run_once 5y "$i"
  run_once 2y-wq "$i"
  run_once 2y-bio "$i"
  [ -z "$base" ] || run_once 2y-bio "$i" "$base" base
done

# Start-up: TOVRAL in an empty folder opens its log, finds no simulation
# file and stops; what it costs is loading the program and its libraries.
mkdir -p "$work/startup"
rm -f "$work/startup/"* "$work/startup.txt"
for ((i = 1; i <= 10 * runs; i++)); do
  t0=$(date +%s%N)
  (cd "$work/startup" && "$bin/TOVRAL" >/dev/null 2>&1) || true
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.5f\n", (b - a) / 1e9}' >>"$work/startup.txt"
done
libs=$(ldd "$bin/TOVRAL" | grep -c '=>' || true)

echo
printf "%-14s %6s %10s %12s %10s %14s\n" "run" "days" "wall (s)" "s per year" "cpu (s)" "peak RSS (MB)"
for c in 2y 5y 2y-wq 2y-bio; do
  m=$(median "$work/$c/runs.txt")
  printf "%-14s %6s %10.4f %12.4f %10.2f %14s\n" "Feeagh $c" "$(days_of $c)" "$m" \
    "$(awk -v w="$m" -v y="$(years_of $c)" 'BEGIN {print w / y}')" "$(median "$work/$c/runs.txt" 3)" \
    "$(peak_mb "$work/$c/runs.txt")"
done
m2=$(median "$work/2y/runs.txt")
m5=$(median "$work/5y/runs.txt")
peak=$(cat "$work/2y/runs.txt" "$work/5y/runs.txt" | awk '{ if ($2 > m) m = $2 } END { printf "%.1f", m / 1024 }')
su=$(median "$work/startup.txt")
echo
awk -v a="$m5" -v b="$m2" -v t="$target_ratio" -v c5="$(median "$work/5y/runs.txt" 3)" \
  -v c2="$(median "$work/2y/runs.txt" 3)" 'BEGIN {
  r = a / b; printf "wall time, 5y / 2y:           %6.2f   (target at most %.1f: %s; cpu time %.2f)\n", r, t,
                    (r <= t) ? "met" : "MISSED", (c2 > 0) ? c5 / c2 : 0 }'
mwq=$(median "$work/2y-wq/runs.txt")
awk -v a="$mwq" -v b="$m2" -v t="$target_wq_ratio" 'BEGIN {
  r = a / b; printf "wall time, 2y-wq / 2y:        %6.2f   (coupled against hydrodynamic per simulated year; target at most %.1f: %s)\n",
                    r, t, (r <= t) ? "met" : "MISSED" }'
mbio=$(median "$work/2y-bio/runs.txt")
awk -v a="$mbio" -v b="$m2" -v y="$(years_of 2y-bio)" -v t="$target_bio_s_per_year" 'BEGIN {
  s = a / y; printf "wall time, 2y-bio:            %6.2f s per simulated year (target at most %.1f: %s; %.2f times the 2y run)\n",
                    s, t, (s <= t) ? "met" : "MISSED", a / b }'
awk -v p="$peak" -v t="$target_peak_mb" 'BEGIN {
  printf "peak resident memory:         %6.1f MB (target at most %d MB: %s)\n", p, t, (p <= t) ? "met" : "MISSED" }'
awk -v s="$su" -v l="$libs" -v w="$m2" 'BEGIN {
  printf "start-up:                     %6.4f s  (%d shared libraries; %.0f %% of the 2y run)\n", s, l, 100 * s / w }'
if [ -n "$base" ]; then
  for c in 2y 2y-bio; do
    t=$target_paired_2y
    [ "$c" = 2y ] || t=$target_paired_bio
    awk -v a="$(median "$work/$c/runs.txt")" -v b="$(median "$work/$c/runs-base.txt")" \
      -v ca="$(median "$work/$c/runs.txt" 3)" -v cb="$(median "$work/$c/runs-base.txt" 3)" -v t="$t" -v c="$c" 'BEGIN {
      r = a / b; printf "paired wall time, %-7s     %6.2f of the earlier build (%.4f s against %.4f; target at most %.1f: %s; cpu time %.2f)\n",
                        c ":", r, a, b, t, (r <= t) ? "met" : "MISSED", (cb > 0) ? ca / cb : 0 }'
  done
fi
echo "peer wall times (quoted, paired runs elsewhere): ours 1.1-1.2 x its hydrodynamic run, 2.5 x its run with biogeochemistry"
# Text that the 2y run writes: its log and the interpolation table.
text_mb=$(cat "$work/2y/tr.log" "$work/2y/morphinterp.out" 2>/dev/null | wc -c | awk '{printf "%.2f", $1 / 1e6}')
printf "text output, 2y:              %6.2f MB (tr.log and morphinterp.out)\n" "$text_mb"
peer "MB" "$text_mb" "$peer_text_mb"

if [ "${BENCH_VALGRIND:-1}" != 0 ] && command -v valgrind >/dev/null 2>&1; then
  i2=$(instructions 2y)
  i5=$(instructions 5y)
  iwq=$(instructions 2y-wq)
  ibio=$(instructions 2y-bio)
  awk -v a="$i2" -v t="$target_ginstr" 'BEGIN {
    printf "instructions, 2y:             %6.3f G (target at most %.2f G: %s)\n", a / 1e9, t, (a / 1e9 <= t) ? "met" : "MISSED" }'
  peer "G" "$(awk -v a="$i2" 'BEGIN {printf "%.3f", a / 1e9}')" "$peer_ginstr"
  c2=$(median "$work/2y/runs.txt" 3)
  rate=$(awk -v a="$i2" -v c="$c2" 'BEGIN {printf "%.2f", (c > 0) ? a / 1e9 / c : 0}')
  printf "instructions per cpu second:  %6.2f G/s (2y)\n" "$rate"
  peer "G/s" "$rate" "$peer_ginstr_per_cpu_s"
  # TOVRAL stops there, as it should, with a failure status.
  (cd "$work/startup" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin/TOVRAL" >/dev/null \
    2>"$work/startup.callgrind") || true
  is=$(awk '/Collected :/ {printf "%.1f", $NF / 1e6}' "$work/startup.callgrind")
  printf "instructions, start-up:       %6.1f M\n" "$is"
  peer "M" "$is" "$peer_startup_minstr"
  awk -v a="$i5" -v b="$i2" -v t="$target_ratio" 'BEGIN {
    printf "instructions, 5y:             %6.3f G (5y / 2y %.2f, target at most %.1f: %s)\n", a / 1e9, a / b, t,
           (a / b <= t) ? "met" : "MISSED" }'
  awk -v a="$iwq" -v b="$i2" -v t="$target_wq_ratio" 'BEGIN {
    printf "instructions, 2y-wq:          %6.3f G (2y-wq / 2y %.2f, target at most %.1f: %s)\n", a / 1e9, a / b, t,
           (a / b <= t) ? "met" : "MISSED" }'
  awk -v a="$ibio" -v b="$i2" -v y="$(years_of 2y-bio)" -v t="$target_bio_ginstr" 'BEGIN {
    printf "instructions, 2y-bio:         %6.3f G (%.3f G per simulated year; 2y-bio / 2y %.2f; target at most %.1f G: %s)\n",
           a / 1e9, a / 1e9 / y, a / b, t, (a / 1e9 <= t) ? "met" : "MISSED" }'
  peer "G (with its biogeochemistry)" "$(awk -v a="$ibio" 'BEGIN {printf "%.3f", a / 1e9}')" "$peer_bio_ginstr"
  # What the water quality adds per state variable, per wet layer and per
  # step: the variables the run simulates, its mean number of layers.
  nvar=$(grep -o 'variables check in initialization ( *[0-9]* simulated)' "$work/2y-bio/tovral1.out" | head -1 |
    tr -dc '0-9')
  layers=$("$python" -c 'import sys, netCDF4; print(float(netCDF4.Dataset(sys.argv[1])["tovralLayerCount"][:].mean()))' \
    "$work/2y-bio/TRsim.nc")
  steps=$(awk -v d="$(days_of 2y-bio)" -v s="$(awk 'NR == 10 {print $1}' "$work/2y-bio/config.txt")" 'BEGIN {print d * 86400 / s}')
  per=$(awk -v a="$ibio" -v b="$i2" -v n="$nvar" -v l="$layers" -v s="$steps" \
    'BEGIN {printf "%.0f", (n > 0 && l > 0 && s > 0) ? (a - b) / (n * l * s) : 0}')
  printf "water quality per variable, layer and step: %s instructions (%s variables, %.1f layers)\n" "$per" "$nvar" "$layers"
  peer "instructions" "$per" "$peer_per_variable"
  if [ -n "$base" ]; then
    for c in 2y 2y-bio; do
      now=$i2
      [ "$c" = 2y ] || now=$ibio
      awk -v a="$now" -v b="$(instructions "$c" "$base")" -v c="$c" 'BEGIN {
        printf "paired instructions, %-7s  %6.3f of the earlier build (%.3f G against %.3f G)\n", c ":", a / b, a / 1e9, b / 1e9 }'
    done
  fi
else
  echo "instructions:                 not counted (valgrind is not installed, or BENCH_VALGRIND=0)"
fi
echo "Run files in $work/2y, $work/5y, $work/2y-wq and $work/2y-bio (tovral<N>.out, run<N>.time; tr.log and TRsim.nc of the last run)."
