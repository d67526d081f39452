#!/usr/bin/env python3
"""The process matrix: each water-quality process family switched on in a
real coupled run on Lough Feeagh, through the programs, and checked.

    matrix.py BIN_DIR WORK_DIR [CASE ...]

For every case of CASES (or the ones named) the run folder WORK_DIR/CASE
receives the Feeagh lake's inputs, the water-quality text files of base/
overlaid by those of the case's layers and of its folder (with the
constants the case sets), an inflow.txt of the Feeagh inflows with the
case's river chemistry, and a config.txt of the Feeagh configuration for
the case's period with water quality on and every state variable of the
case written (so that what leaves the lake is counted).
createPNsim builds the water-quality inputs alone (wq.nc), createTRsim
(four arguments) the simulation file, createTRref and extractTRinfo
configure it, and TOVRAL runs it. ../../scripts/wqcheck.py then checks the
run: every value finite, no negative concentration, nothing beyond the
bounds a lake can hold, the case's own variables moving, and the budgets of
C, N, P, Si and suspended solids closing with their named boundary terms.

Exits 1 when a program fails or a check fails, after running every case;
a budget that a known fault of the model keeps open (Case.known) is
reported and does not fail its case.
"""
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
FEEAGH = os.path.join(ROOT, "examples", "feeagh")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import wqcheck  # noqa: E402

LAKE = ("profile.txt", "params.txt", "morphometry.txt", "met_daily.txt", "withdrawal.txt")
# Water-quality variables that are not among the lake's output symbols: the
# lake writes neither their profiles nor their outflows.
UNWRITABLE = ("JELY1",)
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
    known    elements whose budget a known fault of the model keeps from
             closing: element -> the fault; its failure is reported as
             known, and a budget that closes fails the case until the
             entry goes
    """

    def __init__(self, name, days, inflow, moves, start="2005001", outputs=None, layers=(), constants=None,
                 known=None):
        self.name, self.days, self.inflow, self.moves = name, days, inflow, moves
        self.start, self.outputs, self.layers = start, outputs, list(layers)
        self.constants = dict(constants or {})
        self.known = dict(known or {})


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

# The Feeagh water quality (oxygen, nutrients, organic matter, bacteria,
# inorganic carbon and pH) with its diatoms' silica, or without.
FEEAGH_WQ = river(*ORGANIC, BAC=0.02)
NO_SILICA = {k: v for k, v in FEEAGH_WQ.items() if k != "SiO2"}
SPRING, SUMMER = "2005121", "2005182"

CASES = [
    Case("tracer", 60, {"COL": 2.0}, ["COL"]),
    # Fields of Files/SuspSolids.WC: 4 and 5 what resuspension gave the time-series cell; of the
    # sediment series, 2 the settled store at its point.
    Case("suspended-solids", 60, river("SSOL1", "SSOL2"),
         ["SSOL1", "SSOL2", "Files/SuspSolids.WC:4", "Files/SuspSolids.WC:5", "Files/Sediment/SSOL1.SED:2",
          "Files/Sediment/SSOL2.SED:2"]),
    # Fields of a group's series (Files/CHLOR.WC, the selected group): 6 the loss to grazers, 8
    # respiration, 9 settling, 11 resuspension, 13-15 the phosphorus, nitrogen and silica limitation.
    # Rows fall at midnight, where growth is 0.
    Case("phytoplankton-fixed", 60, NO_SILICA,
         ["CHLOR", "PO4", "NO3", "Files/CHLOR.WC:6", "Files/CHLOR.WC:8", "Files/CHLOR.WC:9", "Files/CHLOR.WC:13",
          "Files/CHLOR.WC:14"], start=SPRING),
    # Files/Silica.WC:2 silica at the time-series cell.
    Case("phytoplankton-diatoms", 60, FEEAGH_WQ,
         ["FDIAT", "SiO2", "Files/FDIAT.WC:8", "Files/FDIAT.WC:15", "Files/Silica.WC:2"], start=SPRING),
    # Field 6 of a store's series: what respiration took from the store.
    Case("phytoplankton-stores-np", 60, FEEAGH_WQ,
         ["CHLOR", "FDIAT", "IN_CHL", "IP_CHL", "IN_FDI", "IP_FDI", "Files/IN_CHL.WC:6", "Files/IP_CHL.WC:6",
          "Files/CHLOR.WC:13", "Files/CHLOR.WC:14"], start=SPRING),
    # Files/IC_CHL.WC: 3 the store's ratio to the biomass, 16 and 17 the day's bounds.
    Case("phytoplankton-store-c", 60, NO_SILICA,
         ["CHLOR", "IC_CHL", "Files/IC_CHL.WC:3", "Files/IC_CHL.WC:16", "Files/IC_CHL.WC:17"], start=SPRING,
         known={"C": "the internal carbon store takes up and loses carbon that no other pool gives or receives"}),
    # Files/MassBudget.WC:22 the nitrogen fixed since the start.
    Case("phytoplankton-nitrogen-fixer", 60, NO_SILICA, ["CHLOR", "CYANO", "Files/MassBudget.WC:22"],
         start=SPRING),
    # Files/TX_CYA.WC: 4 the metabolite produced, 5 what decayed.
    Case("phytoplankton-toxins", 60, NO_SILICA, ["CHLOR", "CYANO", "TX_CYA", "Files/TX_CYA.WC:4", "Files/TX_CYA.WC:5"],
         start=SPRING),
    Case("phytoplankton-settled", 60, FEEAGH_WQ,
         ["CHLOR", "FDIAT", "Files/CHLOR.WC:11", "Files/Sediment/CHLOR.SED:2", "Files/Sediment/FDIAT.SED:2"],
         start=SPRING, constants={"DTphy(4)": 30.0, "DTphy(7)": 30.0}),
    # Fields of Files/ZOOPn.WC: 3 grazing, 4 the loss to predators.
    Case("zooplankton", 60, FEEAGH_WQ,
         ["ZOOP1", "ZOOP2", "Files/ZOOP1.WC:3", "Files/ZOOP2.WC:3", "Files/ZOOP1.WC:4"], start=SPRING),
    # Fields of Files/EGGnLARVAEn.ITS: 4 the larvae, 5 the eggs spawned, 6 those hatched. From 10
    # April, so that the spawning window (days 110-140) and the hatching fall inside.
    Case("fish", 60, FEEAGH_WQ,
         ["FISH1", "FISH2", "FISH3", "NFSH1", "NFSH2", "NFSH3", "LARVAE1", "YOLK1", "Files/EGG1LARVAE1.ITS:4",
          "Files/EGG1LARVAE1.ITS:5", "Files/EGG1LARVAE1.ITS:6", "Files/EGG2LARVAE2.ITS:6"], start="2005100"),
    # The lake cannot write the jellyfish (JELY1 is none of its output symbols): fields of
    # Files/Jellyfish.WC, 2 the biomass, 3 growth, 4 losses.
    Case("jellyfish", 60, FEEAGH_WQ, ["Files/Jellyfish.WC:2", "Files/Jellyfish.WC:3", "Files/Jellyfish.WC:4"],
         start=SPRING),
    # Fields of Files/Macroalgae.BEN: 2 the biomass per m2, 4 respiration, 12 the nitrogen store,
    # 22 (Cladophora) what sloughed; Files/Phosphorus.WC:11 and Files/Nitrogen.WC:14 the
    # macroalgae's phosphate and nitrate uptake.
    Case("sloughed-vegetation", 60, FEEAGH_WQ,
         ["SLOUGH", "IN_SLH", "IP_SLH", "Files/Macroalgae.BEN:2", "Files/Macroalgae.BEN:22"], start=SPRING),
    Case("macroalgae", 60, FEEAGH_WQ,
         ["Files/Macroalgae.BEN:2", "Files/Macroalgae.BEN:4", "Files/Macroalgae.BEN:12", "Files/Phosphorus.WC:11",
          "Files/Nitrogen.WC:14"], start=SPRING),
    # Benthic series: 2 the biomass per m2 (clams: 3 their numbers, 5 production, 6 respiration).
    Case("seagrass", 60, FEEAGH_WQ, ["Files/Seagrass.BEN:2", "Files/Seagrass.BEN:4"], start=SPRING),
    Case("invertebrates", 60, FEEAGH_WQ,
         ["Files/Bivalve.BEN:2", "Files/Polychaetes.BEN:2", "Files/Crustacean.BEN:2"], start=SPRING),
    Case("clams", 60, FEEAGH_WQ,
         ["Files/CLAM1.BEN:2", "Files/CLAM1.BEN:3", "Files/CLAM1.BEN:5", "Files/CLAM1.BEN:6"], start=SPRING),
    # Fields of Files/PATHn_VI.WC: 4 growth, 5 mortality.
    Case("pathogens", 60, dict(FEEAGH_WQ, PATH1_VI=5000.0, PATH1_DD=500.0, PATH2_VI=500.0, PATH2_DD=50.0),
         ["PATH1_VI", "PATH1_DD", "PATH2_VI", "PATH2_DD", "Files/PATH1_VI.WC:4", "Files/PATH1_VI.WC:5",
          "Files/PATH2_VI.WC:5"], start=SPRING),
    Case("bacteria-organic-carbon", 60, FEEAGH_WQ, ["BAC", "DOCL", "DOCR", "POCL", "DIC"]),
    Case("geochemistry", 60,
         dict(river("DO", "PO4", "NH4", "NO3", "DOCL", "DONL", "PONL", "POPL"), POCL=0.2, DOPL=0.003, DIC=2.0, Ca=2.5,
              pH=6.85, FeII=0.02, FeIII=0.2, MnII=0.02, MnIV=0.005, Zn=0.005, Cd=5.0e-5),
         ["FeII", "FeIII", "MnII", "Fe(OH)3_a", "DOZnL", "POZnL", "IZn_4", "pH"], layers=["examples/wq-full"]),
    # Release at the time-series cell: Files/Phosphorus.WC:19 phosphate, Files/Nitrogen.WC:26
    # ammonium, Files/Carbon_Org.WC:9 labile DOC; Files/Phosphorus.SED:2 the phosphate store.
    Case("static-sediment", 60, FEEAGH_WQ,
         ["DO", "PO4", "NH4", "DOCL", "Files/Phosphorus.WC:19", "Files/Nitrogen.WC:26", "Files/Carbon_Org.WC:9",
          "Files/Phosphorus.SED:2"], start=SUMMER),
    Case("diagenesis", 60, river(*(NUTRIENTS + REFRACTORY), "DIC", "pH", SO4=3.0),
         ["SO4", "CH4", "NH4", "PO4", "Files/Sediment/DO.SED:3", "Files/Sediment/SO4.SED:5",
          "Files/Sediment/CH4.SED:5", "Files/Sediment/H2S.SED:5", "Files/Sediment/POCL.SED:4",
          "Files/Sediment/POCR.SED:4"],
         constants={"ws(4)": 0.0}),
    # Fields of Files/AcidSulfateSoils.ITS: 2 acidity laid bare, 5 the soils' and beds' store, 16 the level.
    Case("acid-sulfate-soils", 60, river("DIC", "pH", CHGBAL=0.0),
         ["pH", "CHGBAL"] + ["Files/AcidSulfateSoils.ITS:%d" % k for k in (2, 5, 16)]),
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
    found = [name for name in carriers(probe) if name not in UNWRITABLE]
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
        began = time.time()
        outputs, failure = outputs_of(bin_dir, case, work)
        if failure is None:
            prepare(case, work, case.days, outputs)
            failure = run(bin_dir, work)
        known = []
        if failure is None:
            failures, summary = wqcheck.check(work, case.moves, require_lake=True, unwritable=UNWRITABLE)
            for element, fault in case.known.items():
                found = [f for f in failures if f.startswith("the %s budget does not close" % element)]
                if found:
                    known += ["known fault (%s): %s" % (fault, f) for f in found]
                    failures = [f for f in failures if f not in found]
                else:
                    failures.append("the %s budget closes: the known fault (%s) is gone from the case" %
                                    (element, fault))
        else:
            failures, summary = [failure], ""
        print("== %s (%d days, %.1f s): %s" % (case.name, case.days, time.time() - began,
                                               "failed" if failures else "ok"))
        if summary:
            print(summary)
        for f in known + failures:
            print("matrix: %s: %s" % (case.name, f))
        if failures:
            failed.append(case.name)
    if failed:
        print("matrix: %d case(s) failed: %s" % (len(failed), " ".join(failed)), file=sys.stderr)
        sys.exit(1)
    print("matrix: every case holds")


if __name__ == "__main__":
    main()
