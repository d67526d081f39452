#!/usr/bin/env python3
"""The process matrix: each water-quality process family switched on in a
real coupled run on Lough Feeagh, through the programs, and checked.

    matrix.py BIN_DIR WORK_DIR [CASE ...]

For every case of CASES (or the ones named) the run folder WORK_DIR/CASE
receives the Feeagh lake's inputs, the water-quality text files of base/
overlaid by those of the case's folder, an inflow.txt of the Feeagh inflows
with the case's river chemistry, and a config.txt of the Feeagh
configuration for the case's period with water quality on and every state
variable of the case written (so that what leaves the lake is counted).
createPNsim builds the water-quality inputs alone (wq.nc), createTRsim
(four arguments) the simulation file, createTRref and extractTRinfo
configure it, and TOVRAL runs it. ../../scripts/wqcheck.py then checks the
run: every value finite, no negative concentration, nothing beyond the
bounds a lake can hold, the case's own variables moving, and the budgets of
C, N, P, Si and suspended solids closing with their named boundary terms.

Exits 1 when a program fails or a check fails, after running every case.
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
FEEAGH = os.path.join(ROOT, "examples", "feeagh")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import wqcheck  # noqa: E402

LAKE = ("profile.txt", "params.txt", "morphometry.txt", "met_daily.txt", "withdrawal.txt")
PHYSICS = ("TEMPTURE", "SALINITY", "DENSITY")


class Case:
    """One run of the matrix.

    name     the case's folder under cases/ (its files overlay base/)
    days     the length of the run
    inflow   the river chemistry: symbol -> concentration (the state's
             unit); None when the case's folder holds its own inflow.txt
    moves    what must move (profile symbols, or "Files/NAME:K" fields)
    start    the first day (YYYYDDD, within the Feeagh inputs)
    outputs  the state variables written as profiles and outflows; by
             default every variable that carries an element of the budget
             (found by a run of one day) and the profile symbols of moves
    layers   folders (relative to the repository) overlaid in order on
             base/ before the case's own folder
    constants  biological constants the case sets: "NAME(k)" -> value, on
             the line of the constants file that carries the label
    """

    def __init__(self, name, days, inflow, moves, start="2005001", outputs=None, layers=(), constants=None):
        self.name, self.days, self.inflow, self.moves = name, days, inflow, moves
        self.start, self.outputs, self.layers = start, outputs, list(layers)
        self.constants = dict(constants or {})


# River chemistry of the Feeagh inflow (mg L^-1; see README.md).
RIVER = {"DO": 11.0, "PO4": 0.005, "NH4": 0.015, "NO3": 0.15, "SiO2": 2.0, "DOCL": 1.0, "POCL": 0.3,
         "DOPL": 0.002, "POPL": 0.002, "DONL": 0.05, "PONL": 0.02, "DOCR": 9.0, "POCR": 0.3, "DOPR": 0.004,
         "POPR": 0.002, "DONR": 0.15, "PONR": 0.02, "DIC": 2.3, "pH": 6.5, "SSOL1": 2.0, "SSOL2": 1.0}


def river(*symbols, **extra):
    """The river's concentrations of the given symbols, with extra ones."""
    values = {s: RIVER[s] for s in symbols}
    values.update(extra)
    return values


NUTRIENTS = ("DO", "PO4", "NH4", "NO3", "DOCL", "POCL", "DOPL", "POPL", "DONL", "PONL")
REFRACTORY = ("DOCR", "POCR", "DOPR", "POPR", "DONR", "PONR")

ORGANIC = NUTRIENTS + REFRACTORY + ("SiO2", "DIC", "pH")

CASES = [
    Case("tracer", 60, {"COL": 2.0}, ["COL"]),
    Case("bacteria-organic-carbon", 60, river(*ORGANIC, BAC=0.02), ["BAC", "DOCL", "DOCR", "POCL", "DIC"]),
    Case("geochemistry", 60,
         dict(river("DO", "PO4", "NH4", "NO3", "DOCL", "DONL", "PONL", "POPL"), POCL=0.2, DOPL=0.003, DIC=2.0, Ca=2.5,
              pH=6.85, FeII=0.02, FeIII=0.2, MnII=0.02, MnIV=0.005, Zn=0.005, Cd=5.0e-5),
         ["FeII", "FeIII", "MnII", "Fe(OH)3_a", "DOZnL", "POZnL", "IZn_4", "pH"], layers=["examples/wq-full"]),
    # Fields of Files/AcidSulfateSoils.ITS: 2 acidity laid bare, 5 the soils' and beds' store, 16 the level.
    Case("acid-sulfate-soils", 60, river("DIC", "pH", CHGBAL=0.0),
         ["pH", "CHGBAL"] + ["Files/AcidSulfateSoils.ITS:%d" % k for k in (2, 5, 16)]),
    Case("diagenesis", 60, river(*(NUTRIENTS + REFRACTORY), "DIC", "pH", SO4=3.0),
         ["SO4", "CH4", "NH4", "PO4", "Files/Sediment/DO.SED:3", "Files/Sediment/SO4.SED:5",
          "Files/Sediment/CH4.SED:5", "Files/Sediment/H2S.SED:5", "Files/Sediment/POCL.SED:4",
          "Files/Sediment/POCR.SED:4"],
         constants={"ws(4)": 0.0}),
]


def inflow_text(case):
    """The Feeagh inflow with the case's river chemistry as constant columns."""
    with open(os.path.join(FEEAGH, "inflow.txt")) as f:
        lines = f.read().splitlines()
    names = list(case.inflow)
    out = []
    for line in lines:
        if line.startswith("Date"):
            line = "  ".join(line.split()[:5] + names)
        elif line[:7].isdigit():  # a day's row (YYYYDDD)
            line = "  ".join(line.split()[:5] + ["%g" % case.inflow[n] for n in names])
        out.append(line)
    return "\n".join(out) + "\n"


def config_text(case, days, outputs):
    """The Feeagh configuration for the case's start and outputs, water quality on."""
    with open(os.path.join(FEEAGH, "config.txt")) as f:
        lines = f.read().splitlines()
    selections = list(PHYSICS) + list(outputs)
    out, skip = [], False
    for line in lines:
        if skip:
            out.append(" ".join(selections))
            skip = False
        elif "start day" in line:
            out.append("%-10s start day (YYYYDDD)" % case.start)
        elif "simulation length" in line:
            out.append("%-10d simulation length (days)" % days)
        elif line.rstrip().endswith("water quality"):
            out.append("T          water quality")
        elif "number of output selections" in line:
            out.append("%-10d number of output selections" % len(selections))
            skip = True
        else:
            out.append(line)
    return "\n".join(out) + "\n"


LABEL = re.compile(r"^[A-Za-z_]\w*\(\d+\)$")
NUMBER = re.compile(r"^[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?$")


def set_constants(text, values):
    """The constants file with each "NAME(k)" of values set on the one line
    that carries the label (after the line's leading values, one per label;
    heading lines, which begin with "--", are not read)."""
    lines = text.split("\n")
    for label, value in values.items():
        found = []
        for i, line in enumerate(lines):
            tokens = line.split()
            if line.startswith("--") or label not in tokens:
                continue
            count = 0
            while count < len(tokens) and NUMBER.match(tokens[count]):
                count += 1
            labels = [t for t in tokens[count:] if LABEL.match(t)]
            if label in labels and labels.index(label) < count:
                tokens[labels.index(label)] = "%g" % value
                found.append(i)
                lines[i] = "  ".join(tokens[:count]) + "    " + " ".join(tokens[count:])
        if len(found) != 1:
            raise ValueError("the constants file holds %d lines of %s, 1 expected" % (len(found), label))
    return "\n".join(lines)


def prepare(case, work, days, outputs):
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    for f in LAKE:
        shutil.copy(os.path.join(FEEAGH, f), work)
    folders = [os.path.join(HERE, "base")] + [os.path.join(ROOT, layer) for layer in case.layers]
    for folder in folders + [os.path.join(HERE, "cases", case.name)]:
        for f in sorted(os.listdir(folder)):
            if f.endswith(".txt"):
                shutil.copy(os.path.join(folder, f), work)
    if case.constants:
        path = os.path.join(work, "pelunaConst.txt")
        with open(path) as f:
            text = f.read()
        with open(path, "w") as f:
            f.write(set_constants(text, case.constants))
    if case.inflow is not None:
        with open(os.path.join(work, "inflow.txt"), "w") as f:
            f.write(inflow_text(case))
    with open(os.path.join(work, "config.txt"), "w") as f:
        f.write(config_text(case, days, outputs))


def carriers(work):
    """The water-column variables that carry an element of the budget, from
    the heading of Files/MassBudget.WC."""
    contents, _, _ = wqcheck.read_budget(os.path.join(work, "Files", "MassBudget.WC"))
    return [name for name, c in contents.items() if any(v != 0.0 for v in c)]


def outputs_of(bin_dir, case, work):
    """The case's outputs, or the carriers a one-day run finds and the
    profile symbols of what must move; with the failure of that run."""
    if case.outputs is not None:
        return list(case.outputs), None
    probe = work + ".probe"
    prepare(case, probe, 1, [])
    failure = run(bin_dir, probe)
    if failure is not None:
        return [], failure
    found = carriers(probe)
    shutil.rmtree(probe)
    return found + [m for m in case.moves if ":" not in m and m not in found], None


def run(bin_dir, work):
    """Runs the chain; the failure, or None."""
    steps = [
        ("createPNsim", ["pelunaConfig.txt", "wq.nc"]),
        ("createTRsim", ["profile.txt", "params.txt", "pelunaConfig.txt", "TRsim.nc"]),
        ("createTRref", ["morphometry.txt", "met_daily.txt", "inflow.txt", "withdrawal.txt", "TRref.nc"]),
        ("extractTRinfo", ["TRref.nc", "TRsim.nc", "config.txt"]),
        ("TOVRAL", []),
    ]
    for program, args in steps:
        log = os.path.join(work, program + ".log")
        with open(log, "w") as out:
            status = subprocess.call([os.path.join(bin_dir, program)] + args, cwd=work, stdout=out,
                                     stderr=subprocess.STDOUT)
        if status != 0:
            with open(log, errors="replace") as f:
                tail = f.read().splitlines()[-15:]
            return "%s exited with %d:\n    %s" % (program, status, "\n    ".join(tail))
    with open(os.path.join(work, "TOVRAL.log"), errors="replace") as f:
        if "TOVRAL-PELUNA simulation completed" not in f.read():
            return "TOVRAL did not complete its run (see %s)" % os.path.join(work, "TOVRAL.log")
    return None


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    bin_dir, work_root = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    wanted = sys.argv[3:]
    unknown = [w for w in wanted if w not in [c.name for c in CASES]]
    if unknown:
        print("matrix.py: no case %s" % ", ".join(unknown), file=sys.stderr)
        sys.exit(2)
    failed = []
    for case in CASES:
        if wanted and case.name not in wanted:
            continue
        work = os.path.join(work_root, case.name)
        outputs, failure = outputs_of(bin_dir, case, work)
        if failure is None:
            prepare(case, work, case.days, outputs)
            failure = run(bin_dir, work)
        if failure is None:
            failures, summary = wqcheck.check(work, case.moves, require_lake=True)
        else:
            failures, summary = [failure], ""
        print("== %s (%d days): %s" % (case.name, case.days, "failed" if failures else "ok"))
        if summary:
            print(summary)
        for f in failures:
            print("matrix: %s: %s" % (case.name, f))
        if failures:
            failed.append(case.name)
    if failed:
        print("matrix: %d case(s) failed: %s" % (len(failed), " ".join(failed)), file=sys.stderr)
        sys.exit(1)
    print("matrix: every case holds")


if __name__ == "__main__":
    main()
