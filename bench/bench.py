#!/usr/bin/env python3
"""Side-by-side benchmarks of Quavio against the tools a user would pick instead.

Every figure is measured in this one run, on this machine, and quoted with its ratio to a peer:
1. the batch program end to end (all columns, both optional stages), and the same run through
   the dialog and its worker thread beside it (bench_dialog),
2. the same job as a numpy script (bench/numpy_peer.py),
3. the floor: reading the input's bytes and writing the three tables' bytes,
4. the transform alone against FFTW and numpy (bench_fft, bench/numpy_fft.py),
5. table formatting against fprintf and column reading against fscanf (bench_format, bench_read).
"""
import argparse
import datetime
import json
import os
import platform
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "out")


def timed(cmd, **kw):
    """Runs cmd under /usr/bin/time; returns (seconds, peak resident kB)."""
    res = subprocess.run(["/usr/bin/time", "-f", "%e %M"] + cmd, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, **kw)
    if res.returncode != 0:
        sys.exit(f"failed ({res.returncode}): {' '.join(cmd)}\n{res.stderr}")
    secs, kb = res.stderr.strip().splitlines()[-1].split()
    return float(secs), int(kb)


def wall(cmd):
    t = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - t


def median_of(runs, fn):
    results = [fn() for _ in range(runs)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


def gbench(exe, filt=None):
    """Runs a Google Benchmark executable; returns {name: seconds per iteration}."""
    if not os.path.exists(exe):
        return {}
    cmd = [exe, "--benchmark_format=json", "--benchmark_repetitions=3",
           "--benchmark_report_aggregates_only=true"]
    if filt:
        cmd.append(f"--benchmark_filter={filt}")
    data = json.loads(subprocess.run(cmd, check=True, capture_output=True, text=True).stdout)
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return {b["run_name"]: b["real_time"] * scale[b["time_unit"]]
            for b in data["benchmarks"] if b.get("aggregate_name") == "median"}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--large", action="store_true", help="add 2^24 lines")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    os.makedirs(OUT, exist_ok=True)
    exps = [16, 20, 22] + ([24] if args.large else [])
    batch = os.path.join(build, "app", "quavio-batch")
    gen = os.path.join(build, "bench", "quavio-gensignal")
    lines = []
    say = lambda s="": (print(s), lines.append(s))

    say(f"Quavio benchmarks, {datetime.date.today()}, {platform.node()}, "
        f"{platform.processor() or platform.machine()}, {os.cpu_count()} cores (single-core runs)")
    say()
    say("| lines | Quavio batch | s/sample | numpy script | ratio | floor (cat+write) | ratio | peak MB | B/sample |")
    say("|---|---|---|---|---|---|---|---|---|")
    for e in exps:
        n = 1 << e
        inp = os.path.join(OUT, f"signal_{e}.txt")
        if not os.path.exists(inp):
            subprocess.run([gen, str(n), inp], check=True)
        outs = [os.path.join(OUT, f"signal_{e}_{s}.d") for s in ("FFT", "IFFT", "FZIKO")]
        cmd = [batch, "--column", "2", "--hz", "1000", "--cut-low", "0", "--cut-high", "200",
               "--ifft", "--ziko", "--fft-out", outs[0], "--ifft-out", outs[1],
               "--ziko-out", outs[2], inp]
        t_batch, kb = median_of(args.runs, lambda: timed(cmd))
        np_outs = [o + ".np" for o in outs]
        np_cmd = ["/usr/bin/python3", os.path.join(HERE, "numpy_peer.py"), inp, "2", "1000", "0", "200"] + np_outs
        t_np, _ = median_of(1 if e >= 22 else args.runs, lambda: timed(np_cmd))
        sizes = [os.path.getsize(o) for o in outs]
        floor_cmd = ["sh", "-c", f"cat '{inp}' >/dev/null && " + " && ".join(
            f"head -c {s} /dev/zero > '{o}.floor'" for s, o in zip(sizes, outs))]
        t_floor, _ = median_of(args.runs, lambda: timed(floor_cmd))
        say(f"| 2^{e} | {t_batch:.3f} s | {t_batch / n * 1e9:.0f} ns | {t_np:.2f} s | "
            f"{t_np / t_batch:.1f}x faster | {t_floor:.3f} s | {t_batch / t_floor:.1f}x floor | "
            f"{kb / 1024:.0f} | {kb * 1024 / n:.0f} |")
        for o in np_outs + [o + ".floor" for o in outs]:
            os.remove(o)

    say()
    say("The dialog's run beside the batch run (2^20 lines, every column, both stages; "
        "the dialog through its shown window and worker thread, offscreen):")
    dialog = os.path.join(build, "bench", "bench_dialog")
    if os.path.exists(dialog):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        res = subprocess.run([dialog, "--benchmark_format=json"], capture_output=True, text=True,
                             env=env, check=True)
        summary = [l for l in res.stdout.splitlines() if "dialog/batch" in l]
        say(f"- {summary[-1] if summary else 'no result'}")

    say()
    say("Transform alone (Forward, complex, one thread), median per call:")
    fft = gbench(os.path.join(build, "bench", "bench_fft"))
    np_times = {}
    res = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "numpy_fft.py")] + [str(e) for e in exps],
                         capture_output=True, text=True, check=True)
    for line in res.stdout.split("\n"):
        if line.strip():
            e, t = line.split()
            np_times[int(e)] = float(t)
    for name, t in sorted(fft.items()):
        say(f"- {name}: {t * 1e3:.2f} ms")
    for e, t in sorted(np_times.items()):
        say(f"- numpy.fft.fft/2^{e}: {t * 1e3:.2f} ms")

    for exe in ("bench_format", "bench_read"):
        say()
        say(f"{exe}, median per iteration:")
        for name, t in sorted(gbench(os.path.join(build, "bench", exe)).items()):
            say(f"- {name}: {t * 1e3:.3f} ms")

    with open(os.path.join(OUT, "results.md"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
