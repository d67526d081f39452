#!/usr/bin/env python3
"""Fuzzes the water-quality text readers through the real tools.

Each sample is one example (examples/wq-full or examples/wq-minimal) with one
of its water-quality texts mutated once: a number made nan, inf, huge,
negative or zero, the text cut short, a line deleted, duplicated or swapped
with another, binary bytes inserted, the file emptied or replaced by another
of the example's files. The sample goes through createPNsim and the
four-argument createTRsim; a share of the samples that both accept is run
through TOVRAL for a few days. Every program runs under a time limit and an
address-space limit.

Findings, by class:
  crash      a program killed by a signal (other than the time limit)
  sanitizer  an AddressSanitizer or UBSan report in a program's output
  hang       a program still running at its time limit
  nonfinite  a tool accepted the sample and its netCDF output holds a nan or
             an infinity among its numbers
  nonfinite-text
             the same in a stored text (an initialisation or forcing text
             kept verbatim, read only by TOVRAL)
  oom        a program that ran out of memory under the limit
  tovral-late
             TOVRAL, on an accepted sample, stopped blaming the morphometry
             (the sign of a non-finite value reaching the lake's layers)
  guard      not a fault of the run: TOVRAL, on an accepted sample, stopped
             at the end of a step on a water-quality value that is not
             finite (the run-time guard); the input the readers let through
             is the finding

Each finding keeps its sample (the mutated file, a description of the edit
and the programs' output) under OUT/findings/CLASS/N/; the first few of each
class are kept, the rest counted. OUT/summary.txt holds the counts, by class
and by mutated file.

  tools/fuzz/fuzz_wq.py BIN_DIR OUT [--minutes M] [--jobs J] [--seed S]
                        [--tovral-share F] [--days D]
"""
import argparse
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FEEAGH = os.path.join(ROOT, "examples", "feeagh")
EXAMPLES = ["wq-full", "wq-minimal"]
HYDRO_FILES = ["profile.txt", "params.txt", "morphometry.txt", "met_daily.txt", "inflow.txt", "withdrawal.txt"]
# The hydrodynamic texts have their own readers and are not mutated, except
# inflow.txt, whose chemistry columns the water-quality run reads.
NOT_MUTATED = {"README.md", "profile.txt", "params.txt", "morphometry.txt", "met_daily.txt", "withdrawal.txt",
               "config.txt"}
KEEP_PER_CLASS = 5
TOOL_TIMEOUT = 30
TOVRAL_TIMEOUT = 120
MEMORY_LIMIT = 2 << 30

NUMBER = re.compile(rb"(?<![A-Za-z_0-9.])[-+]?(?:\d+\.?\d*|\.\d+)(?:[eEdD][-+]?\d+)?(?![A-Za-z_0-9])")
REPLACEMENTS = [b"nan", b"NaN", b"inf", b"-inf", b"Infinity", b"1e38", b"3.5e38", b"1e300", b"-1e38",
                b"2147483647", b"4294967296", b"-2147483648", b"0", b"-0", b"-1", b"1e-45", b"99999999999"]
SANITIZER = re.compile(r"AddressSanitizer|runtime error:|LeakSanitizer|UndefinedBehaviorSanitizer")
NONFINITE = re.compile(r"(?<![A-Za-z_])(-?nan|NaN|-?inf|-?Infinity|-?Inf)f?(?![A-Za-z_])")


def limit():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    os.setsid()


def run(args, cwd, timeout):
    """Runs a program; returns (status, output) with status an exit code,
    -signal, or 'hang'."""
    p = subprocess.Popen(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                         preexec_fn=limit)
    try:
        out, _ = p.communicate(timeout=timeout)
        return p.returncode, out.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        out, _ = p.communicate()
        return "hang", out.decode("utf-8", "replace")


def LineOf(text, at):
    return text.count(b"\n", 0, at) + 1


def mutate(rng, files, data):
    """One edit of one file; returns (name, new bytes, description)."""
    name = rng.choice(sorted(files))
    text = data[name]
    kind = rng.choice(["number"] * 6 + ["truncate", "delete", "duplicate", "swaplines", "binary", "empty",
                                         "swapfile"])
    lines = text.split(b"\n")
    if kind == "number":
        spots = list(NUMBER.finditer(text))
        if spots:
            m = rng.choice(spots)
            new = rng.choice(REPLACEMENTS)
            if rng.random() < 0.2:
                new = b"-" + m.group(0).lstrip(b"+-")
            line = text.count(b"\n", 0, m.start()) + 1
            return name, text[:m.start()] + new + text[m.end():], \
                f"{name} line {line}: number {m.group(0).decode()} -> {new.decode()}"
        kind = "truncate"
    if kind == "truncate":
        at = rng.randrange(len(text) + 1)
        return name, text[:at], f"{name} cut after byte {at} (line {LineOf(text, at)})"
    if kind == "delete" and len(lines) > 1:
        i = rng.randrange(len(lines))
        return name, b"\n".join(lines[:i] + lines[i + 1:]), f"{name} line {i + 1} deleted"
    if kind == "duplicate":
        i = rng.randrange(len(lines))
        return name, b"\n".join(lines[:i + 1] + lines[i:]), f"{name} line {i + 1} duplicated"
    if kind == "swaplines" and len(lines) > 2:
        i, j = sorted(rng.sample(range(len(lines)), 2))
        lines[i], lines[j] = lines[j], lines[i]
        return name, b"\n".join(lines), f"{name} lines {i + 1} and {j + 1} swapped"
    if kind == "binary":
        at = rng.randrange(len(text) + 1)
        junk = bytes(rng.randrange(256) for _ in range(rng.randint(1, 16)))
        return name, text[:at] + junk + text[at:], \
            f"{name}: {len(junk)} binary bytes inserted at byte {at} (line {LineOf(text, at)})"
    if kind == "empty":
        return name, b"", f"{name} emptied"
    other = rng.choice(sorted(n for n in files if n != name) or [name])
    return name, data[other], f"{name} replaced by {other}"


class Fuzzer:
    def __init__(self, bin_dir, out, seed, tovral_share, days):
        self.bin = os.path.abspath(bin_dir)
        self.out = os.path.abspath(out)
        self.seed = seed
        self.tovral_share = tovral_share
        self.days = days
        self.lock = threading.Lock()
        self.counts = {}
        self.by_file = {}
        self.samples = 0
        self.tovral_runs = 0
        self.bases = {}
        self.texts = {}

    def prepare(self):
        """A base folder per example: the Feeagh hydrodynamic texts, the
        example's texts, a configuration for a short run and the reference
        file (made once; the samples do not touch its inputs)."""
        for ex in EXAMPLES:
            base = os.path.join(self.out, "base", ex)
            shutil.rmtree(base, ignore_errors=True)
            os.makedirs(base)
            for f in HYDRO_FILES:
                shutil.copy(os.path.join(FEEAGH, f), base)
            src = os.path.join(ROOT, "examples", ex)
            for f in os.listdir(src):
                shutil.copy(os.path.join(src, f), base)
            with open(os.path.join(FEEAGH, "config.txt"), "rb") as f:
                cfg = f.read().decode().split("\n")
            outl = []
            for line in cfg:
                if "simulation length" in line:
                    line = f"{self.days:<10d} simulation length (days)"
                elif line.rstrip().endswith("water quality"):
                    line = "T          water quality"
                outl.append(line)
            with open(os.path.join(base, "config.txt"), "w") as f:
                f.write("\n".join(outl))
            st, log = run([os.path.join(self.bin, "createTRref"), "morphometry.txt", "met_daily.txt", "inflow.txt",
                           "withdrawal.txt", "TRref.nc"], base, TOOL_TIMEOUT)
            if st != 0:
                sys.exit(f"fuzz_wq: createTRref failed on the unmutated {ex} example:\n{log}")
            texts = {}
            for f in os.listdir(base):
                if f not in NOT_MUTATED and f.endswith(".txt"):
                    with open(os.path.join(base, f), "rb") as fh:
                        texts[f] = fh.read()
            self.bases[ex] = base
            self.texts[ex] = texts

    def record(self, cls, sample_dir, desc, logs):
        name = desc.split()[0].rstrip(":")
        with self.lock:
            n = self.counts.get(cls, 0) + 1
            self.counts[cls] = n
            self.by_file[(cls, name)] = self.by_file.get((cls, name), 0) + 1
        if n > KEEP_PER_CLASS:
            return
        keep = os.path.join(self.out, "findings", cls, str(n))
        os.makedirs(keep, exist_ok=True)
        with open(os.path.join(keep, "edit.txt"), "w") as f:
            f.write(desc + "\n")
        for name, text in logs:
            with open(os.path.join(keep, name), "w") as f:
                f.write(text)
        if os.path.exists(os.path.join(sample_dir, name)):
            shutil.copy(os.path.join(sample_dir, name), keep)

    def classify(self, prog, status, log):
        if status == "hang":
            return "hang"
        if SANITIZER.search(log):
            return "sanitizer"
        if "Out of memory" in log or "std::bad_alloc" in log:
            return "oom"
        if isinstance(status, int) and status < 0:
            return "crash"
        return None

    def nonfinite(self, path):
        """'nonfinite' when a number of the file is not finite,
        'nonfinite-text' when only a stored text holds one."""
        st, dump = run(["ncdump", path], os.path.dirname(path), TOOL_TIMEOUT)
        if st != 0:
            return None
        # The whole dump: the configuration's values are attributes of the
        # header. A fill value may be a NaN by design.
        in_text = False
        for line in dump.split("\n"):
            if "_FillValue" in line:
                continue
            bare = re.sub(r'"(?:[^"\\]|\\.)*"', '""', line)
            if NONFINITE.search(bare):
                return "nonfinite"
            if NONFINITE.search(line):
                in_text = True
        return "nonfinite-text" if in_text else None

    def sample(self, i):
        rng = random.Random(self.seed * 1_000_003 + i)
        ex = rng.choice(EXAMPLES)
        name, new, desc = mutate(rng, self.texts[ex], self.texts[ex])
        desc = f"{name}: [{ex}] {desc}"
        work = os.path.join(self.out, "work", f"w{i}")
        shutil.rmtree(work, ignore_errors=True)
        shutil.copytree(self.bases[ex], work)
        with open(os.path.join(work, name), "wb") as f:
            f.write(new)
        logs = []
        accepted = True
        for prog, args, target in [
                ("createPNsim", ["pelunaConfig.txt", "wq.nc"], "wq.nc"),
                ("createTRsim", ["profile.txt", "params.txt", "pelunaConfig.txt", "TRsim.nc"], "TRsim.nc")]:
            st, log = run([os.path.join(self.bin, prog)] + args, work, TOOL_TIMEOUT)
            logs.append((prog + ".log", f"exit {st}\n" + log))
            cls = self.classify(prog, st, log)
            if cls:
                self.record(cls, work, f"{desc} ({prog})", logs)
            if st == 0:
                cls = self.nonfinite(os.path.join(work, target))
                if cls:
                    self.record(cls, work, f"{desc} ({prog} accepted)", logs)
            else:
                accepted = False
        if accepted and rng.random() < self.tovral_share:
            with self.lock:
                self.tovral_runs += 1
            st, log = run([os.path.join(self.bin, "extractTRinfo"), "TRref.nc", "TRsim.nc", "config.txt"], work,
                          TOOL_TIMEOUT)
            logs.append(("extractTRinfo.log", f"exit {st}\n" + log))
            cls = self.classify("extractTRinfo", st, log)
            if cls:
                self.record(cls, work, f"{desc} (extractTRinfo)", logs)
            if st == 0:
                st, log = run([os.path.join(self.bin, "TOVRAL")], work, TOVRAL_TIMEOUT)
                logs.append(("TOVRAL.log", f"exit {st}\n" + log[-20000:]))
                cls = self.classify("TOVRAL", st, log)
                if cls is None and "exceeds that of the provided morphometry" in log:
                    cls = "tovral-late"
                if cls is None and "water-quality value is not finite" in log:
                    cls = "guard"
                if cls:
                    self.record(cls, work, f"{desc} (TOVRAL)", logs)
        shutil.rmtree(work, ignore_errors=True)
        with self.lock:
            self.samples += 1

    def summary(self, elapsed):
        lines = [f"samples {self.samples} in {elapsed / 60:.1f} minutes, TOVRAL runs {self.tovral_runs}",
                 f"binaries {self.bin}, seed {self.seed}"]
        if not self.counts:
            lines.append("no findings")
        for cls in sorted(self.counts):
            lines.append(f"{cls:15s} {self.counts[cls]}")
            for (c, name), n in sorted(self.by_file.items()):
                if c == cls:
                    lines.append(f"    {name:22s} {n}")
        text = "\n".join(lines) + "\n"
        with open(os.path.join(self.out, "summary.txt"), "w") as f:
            f.write(text)
        return text


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("bin_dir")
    ap.add_argument("out")
    ap.add_argument("--minutes", type=float, default=10.0)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--tovral-share", type=float, default=0.1)
    ap.add_argument("--days", type=int, default=3)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    fz = Fuzzer(a.bin_dir, a.out, a.seed, a.tovral_share, a.days)
    fz.prepare()
    start = time.time()
    deadline = start + a.minutes * 60
    nxt = [0]
    nlock = threading.Lock()

    def worker():
        while time.time() < deadline:
            with nlock:
                i = nxt[0]
                nxt[0] += 1
            fz.sample(i)

    with ThreadPoolExecutor(a.jobs) as pool:
        for f in [pool.submit(worker) for _ in range(a.jobs)]:
            f.result()
    shutil.rmtree(os.path.join(a.out, "work"), ignore_errors=True)
    print(fz.summary(time.time() - start), end="")


if __name__ == "__main__":
    main()
