#!/usr/bin/env python3
"""Side-by-side benchmarks of Quavio against the tools a user would pick instead.

Every figure is measured in this one run, on this machine, and quoted with its ratio to a peer:
1. the batch program end to end (all columns, both optional stages), and the same run through
   the dialog and its worker thread beside it (bench_dialog),
2. the same job as a numpy script (bench/numpy_peer.py),
3. the floor: reading the input's bytes and writing the three tables' bytes in 1 MiB pieces,
4. the transform alone against FFTW and numpy (bench_fft, bench/numpy_fft.py),
5. table formatting against fprintf and column reading against fscanf (bench_format, bench_read).
"""
import argparse
import datetime
import json
import os
import platform
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "out")


_flush = {"can": None}


def flush_caches():
    """Writes back every dirty page and drops the page cache, so that each run reads its input
    from the disk as a first run would. Needs root; without it the runs go on unflushed and the
    table says so."""
    os.sync()
    if _flush["can"] is False:
        return
    try:
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        _flush["can"] = True
    except OSError:
        if _flush["can"] is None:
            print("note: the page cache cannot be dropped (not root): runs are not flushed",
                  file=sys.stderr)
        _flush["can"] = False


def timed(cmd, outputs=(), flush=True):
    """Runs cmd; returns (wall seconds, peak resident kB of that process). Its output files are
    removed and the page cache flushed first, outside the timing, so that every run starts from
    the same state (no run waits for the write-back of the one before). Without flush the
    earlier writes are only written back (the start-up rows: a warm program against --help)."""
    for path in outputs:
        if os.path.exists(path):
            os.remove(path)
    if flush:
        flush_caches()
    else:
        os.sync()
    t = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    secs = time.perf_counter() - t
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {' '.join(cmd)}\n{err}")
    return secs, usage.ru_maxrss


def interleaved(contenders, rounds):
    """Runs every contender (name, command, outputs) once a round, the order rotated by one
    each round, so that a slow spell of the shared machine falls on each in turn. Returns
    {name: [seconds per round]} and {name: peak kB}."""
    times = {name: [] for name, _, _ in contenders}
    peak = {name: 0 for name, _, _ in contenders}
    for r in range(rounds):
        k = r % len(contenders)
        for name, cmd, outs in contenders[k:] + contenders[:k]:
            t, kb = timed(cmd, outs)
            times[name].append(t)
            peak[name] = max(peak[name], kb)
    return times, peak


def spread(values, fmt, unit=""):
    """The median with the range of the values: '2.40x floor (2.10-2.80)'."""
    return f"{fmt(statistics.median(values))}{unit} ({fmt(min(values))}-{fmt(max(values))})"


def paired(a, b):
    """The ratios a/b of the runs of one round each."""
    return [x / y for x, y in zip(a, b)]


def gbench(exe, filt=None, env=None):
    """Runs a Google Benchmark executable; returns {name: median seconds per iteration}.
    The JSON goes to a file, so that an executable with its own console report works too."""
    if not os.path.exists(exe):
        return {}
    out = os.path.join(OUT, os.path.basename(exe) + ".json")
    cmd = [exe, f"--benchmark_out={out}", "--benchmark_out_format=json",
           "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"]
    if filt:
        cmd.append(f"--benchmark_filter={filt}")
    res = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen", **(env or {})))
    if res.returncode != 0:
        sys.exit(f"failed ({res.returncode}): {' '.join(cmd)}\n{res.stderr}")
    with open(out) as f:
        data = json.load(f)
    os.remove(out)
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    times = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            name = b["run_name"].split("/repeats:")[0]
            times[name] = b["real_time"] * scale[b["time_unit"]]
    return times


def fmt_time(t):
    if t < 1e-2:
        return f"{t * 1e3:.2f} ms" if t >= 1e-3 else f"{t * 1e6:.0f} us"
    if t >= 1:
        return f"{t:.2f} s"
    if t >= 1e-3:
        return f"{t * 1e3:.1f} ms"
    return f"{t * 1e6:.0f} us"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/bench")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--large", action="store_true", help="add 2^24 lines")
    ap.add_argument("--sizes", default="16,18,20,22", help="exponents of the line counts")
    ap.add_argument("--cpus", default="", help="pin the end-to-end runs to these cores "
                    "(taskset -c), e.g. 0-7")
    ap.add_argument("--end-to-end", action="store_true",
                    help="only the end-to-end rows (batch, peers, floor, memory)")
    ap.add_argument("--no-numpy", action="store_true", help="leave the numpy script out")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    os.makedirs(OUT, exist_ok=True)
    exps = [int(e) for e in args.sizes.split(",")] + ([24] if args.large else [])
    batch = os.path.join(build, "app", "quavio-batch")
    gen = os.path.join(build, "bench", "quavio-gensignal")
    rows = []  # (measurement, lines, Quavio, peer, peer's figure, ratio, target)
    row = lambda *cells: rows.append(cells)
    progress = lambda s: print(s, file=sys.stderr, flush=True)

    # 1-3: the batch program, the C++ peer, the numpy script and the floor, end to end, in
    # interleaved rounds; peak memory; growth. Ratios are the median of each round's own ratio.
    pin = ["taskset", "-c", args.cpus] if args.cpus else []
    peer = os.path.join(build, "bench", "quavio-cpp-peer")
    per_sample = {}
    one_thread = {}  # e: (time with --threads 1, the input, the floor, the tables' bytes, row index)
    for e in exps:
        n = 1 << e
        progress(f"batch, C++ peer, numpy script and floor, 2^{e} lines ...")
        inp = os.path.join(OUT, f"signal_{e}.txt")
        if not os.path.exists(inp):
            subprocess.run([gen, str(n), inp], check=True)
        outs = [os.path.join(OUT, f"signal_{e}_{s}.d") for s in ("FFT", "IFFT", "FZIKO")]
        cmd = pin + [batch, "--column", "2", "--hz", "1000", "--cut-low", "0", "--cut-high",
                     "200", "--ifft", "--ziko", "--fft-out", outs[0], "--ifft-out", outs[1],
                     "--ziko-out", outs[2], inp]
        one_cmd = cmd[:len(pin) + 1] + ["--threads", "1"] + cmd[len(pin) + 1:]
        # The table sizes for the floor, from one run outside the rounds.
        timed(cmd, outs)
        sizes = [os.path.getsize(o) for o in outs]
        # The floor: the input's bytes read, and the tables' byte counts written in 1 MiB pieces
        # (head -c writes 4 KiB pieces, which cost about four times as much).
        floor_outs = [o + ".floor" for o in outs]
        floor_cmd = pin + ["sh", "-c", f"cat '{inp}' >/dev/null && " + " && ".join(
            f"dd if=/dev/zero of='{o}' bs=1M count={s} iflag=count_bytes status=none"
            for s, o in zip(sizes, floor_outs))]
        peer_outs = [o + ".cpp" for o in outs]
        peer_cmd = pin + [peer, inp, "2", "1000", "0", "200"] + peer_outs
        np_outs = [o + ".np" for o in outs]
        np_cmd = pin + ["/usr/bin/python3", os.path.join(HERE, "numpy_peer.py"), inp, "2",
                        "1000", "0", "200"] + np_outs
        contenders = [("quavio", cmd, outs), ("quavio1", one_cmd, outs),
                      ("floor", floor_cmd, floor_outs)]
        if os.path.exists(peer):
            contenders += [("peer", peer_cmd, peer_outs), ("peer1", peer_cmd + ["1"], peer_outs)]
        # The numpy script takes 30 times as long: in the rounds up to 2^20, once above.
        if e < 22 and not args.no_numpy:
            contenders.append(("numpy", np_cmd, np_outs))
        t, kb = interleaved(contenders, args.runs)
        if e >= 22 and not args.no_numpy:
            t["numpy"] = [timed(np_cmd, np_outs)[0]]
        for o in np_outs + floor_outs + peer_outs:
            if os.path.exists(o):
                os.remove(o)
        med = {name: statistics.median(v) for name, v in t.items()}
        times = lambda name: spread(t[name], fmt_time)
        faster = lambda a, b: spread(paired(t[b], t[a]), lambda r: f"{r:.2f}", "x faster")
        if "numpy" in t:
            row("batch run, end to end", f"2^{e}", times("quavio"), "numpy script",
                times("numpy"), f"{med['numpy'] / med['quavio']:.1f}x faster", "at least 25x")
        if "peer" in t:
            row("batch run against the C++ peer", f"2^{e}", times("quavio"),
                "C++ peer (mmap, fast_float, FFTW threads, to_chars)", times("peer"),
                faster("quavio", "peer"), "at least 1.2x (2^18-2^22)")
        row("batch run, default threads against one thread", f"2^{e}", times("quavio"),
            "the same, --threads 1", times("quavio1"), faster("quavio", "quavio1"),
            "at least 3.5x (2^22)" if e == 22 else "at least 1x" if e == 16 else "-")
        if "peer" in t:
            row("C++ peer, default threads against one thread", f"2^{e}", times("peer"),
                "the same, one thread", times("peer1"), faster("peer", "peer1"), "-")
        one_thread[e] = (med["quavio1"], inp, med["floor"], sum(sizes), len(rows))
        row("batch run against the floor", f"2^{e}", times("quavio"),
            "read input, write tables (1 MiB writes)", times("floor"),
            spread(paired(t["quavio"], t["floor"]), lambda r: f"{r:.2f}", "x floor"),
            "within 1.5x (2^20, 2^22)")
        limit_mb = (100 * n + 50 * 2**20) / 2**20
        k = kb["quavio"]
        row("peak memory of the batch run", f"2^{e}",
            f"{k / 1024:.0f} MB ({k * 1024 / n:.0f} B/sample)", "100 B/sample + 50 MB",
            f"{limit_mb:.0f} MB", f"{k / 1024 / limit_mb:.2f} of the limit", "at most 1")
        if "peer" in kb:
            row("peak memory against the C++ peer", f"2^{e}", f"{k * 1024 / n:.0f} B/sample",
                "C++ peer", f"{kb['peer'] * 1024 / n:.0f} B/sample",
                f"{k / kb['peer']:.2f} of its memory", "-")
        per_sample[e] = med["quavio"] / n
    # N log2 N growth keeps the time per sample proportional to log2 N: each size against the
    # one before it (the smallest size carries the program's fixed start-up cost).
    sizes = sorted(per_sample)
    for prev, e in zip(sizes, sizes[1:]):
        expected = per_sample[prev] * e / prev
        row("time per sample (growth)", f"2^{e}", f"{per_sample[e] * 1e9:.0f} ns",
            f"2^{prev} scaled by log2 N", f"{expected * 1e9:.0f} ns",
            f"{per_sample[e] / expected:.2f} of N log2 N", "at most 1")

    if args.end_to_end:
        return report(rows, args)

    # The dialog through its window and worker thread beside the batch run.
    dialog = os.path.join(build, "bench", "bench_dialog")
    if os.path.exists(dialog):
        progress("dialog run ...")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        res = subprocess.run([dialog], capture_output=True, text=True, env=env, check=True)
        m = re.search(r"batch ([0-9.]+) s, dialog ([0-9.]+) s", res.stdout)
        if m:
            t_b, t_d = float(m.group(1)), float(m.group(2))
            row("dialog run (worker thread)", "2^20", fmt_time(t_d), "batch run, in process",
                fmt_time(t_b), f"{t_d / t_b:.2f} of batch", "-")

    # The batch program's start-up: a 4-line run (with and without its spectrum table)
    # against --help, which ends before any run is set up.
    progress("start-up ...")
    tiny = os.path.join(OUT, "tiny.txt")
    with open(tiny, "w") as f:
        f.write("1\n2\n3\n4\n")
    tiny_out = os.path.join(OUT, "tiny_FFT.d")
    startup = lambda cmd, outs=(): statistics.median(timed(cmd, outs, False)[0]
                                                     for _ in range(31))
    t_help = startup([batch, "--help"])
    for what, cmd, outs in (("batch start-up, run without a table", [batch, "--fft-out", "", tiny],
                             ()),
                            ("batch start-up, run with the spectrum table",
                             [batch, "--fft-out", tiny_out, tiny], [tiny_out])):
        t = startup(cmd, outs)
        row(what, "4", fmt_time(t), "--help", fmt_time(t_help), f"{t / t_help:.2f}x --help",
            "within 1.5x")
    os.remove(tiny)

    # 4: the transform alone.
    progress("transform ...")
    fft = gbench(os.path.join(build, "bench", "bench_fft"))
    res = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "numpy_fft.py")] +
                         [str(e) for e in exps], capture_output=True, text=True, check=True)
    np_fft = {int(l.split()[0]): float(l.split()[1]) for l in res.stdout.splitlines() if l.strip()}
    for e in exps:
        n = 1 << e
        ours = fft.get(f"BM_Quavio/{n}/1")
        if ours is None:
            continue
        for peer, t, target in (("FFTW measured plan", fft.get(f"BM_FftwMeasure/{n}/1"),
                                 "within 1.2x (2^20, 2^22)"),
                                ("FFTW estimated plan", fft.get(f"BM_FftwEstimate/{n}/1"), "-"),
                                ("numpy.fft.fft", np_fft.get(e), "faster")):
            if t is None:
                continue
            ratio = f"{t / ours:.2f}x faster" if t >= ours else f"{ours / t:.2f}x its time"
            row("Forward, complex, one thread", f"2^{e}", fmt_time(ours), peer, fmt_time(t), ratio,
                target)
        # On several threads, against FFTW's threaded plan with the same thread count.
        for name, t_ours in sorted(fft.items()):
            m = re.fullmatch(rf"BM_Quavio/{n}/(\d+)/real_time", name)
            if not m or m.group(1) == "1":
                continue
            threads = m.group(1)
            t_fftw = fft.get(f"BM_FftwMeasure/{n}/{threads}/real_time")
            if t_fftw is None:
                continue
            ratio = (f"{t_fftw / t_ours:.2f}x faster" if t_fftw >= t_ours
                     else f"{t_ours / t_fftw:.2f}x its time")
            row(f"Forward, complex, {threads} threads", f"2^{e}", fmt_time(t_ours),
                f"FFTW threaded measured plan, {threads} threads", fmt_time(t_fftw), ratio,
                "within 1.5x")

    # 5: formatting and reading.
    progress("formatting and reading ...")
    fm = gbench(os.path.join(build, "bench", "bench_format"))
    for what, size, ours, peer, label, target in (
            ("table rows (index + 10 reals) to a file", "10^5 rows", "Table/OursRowBuffer",
             "Table/Fprintf", "fprintf per cell", "at least 5x"),
            ("the same, one fwrite per cell", "10^5 rows", "Table/OursFwrite", "Table/Fprintf",
             "fprintf per cell", "-"),
            ("%18e cells of spectrum values", "10^6 cells", "Spectrum/Ours", "Spectrum/Snprintf",
             "snprintf", "-"),
            ("%18e cells of spectrum values", "10^6 cells", "Spectrum/Ours", "Spectrum/ToChars",
             "std::to_chars + padding", "-"),
            ("%18e cells of random bit patterns", "10^5 cells", "RandomBits/Ours",
             "RandomBits/Snprintf", "snprintf", "-"),
            ("%18d cells", "10^6 cells", "Int/Ours", "Int/Snprintf", "snprintf", "-")):
        if ours in fm and peer in fm:
            a, b = fm[ours], fm[peer]
            row(what, size, fmt_time(a), label, fmt_time(b), f"{b / a:.1f}x faster", target)
    rd = gbench(os.path.join(build, "bench", "bench_read"))
    if "BM_ReadColumn_Quavio" in rd and "BM_ReadColumn_Fscanf" in rd:
        a, b = rd["BM_ReadColumn_Quavio"], rd["BM_ReadColumn_Fscanf"]
        row("reading column 2 of 3", "2^20", fmt_time(a), "fscanf %lf", fmt_time(b),
            f"{b / a:.1f}x faster", "-")
    # On the run's default threads (the benchmark's argument) against one thread.
    for name, t in rd.items():
        m = re.fullmatch(r"BM_ReadColumn_QuavioThreads/(\d+)", name)
        if m and "BM_ReadColumn_Quavio" in rd:
            b = rd["BM_ReadColumn_Quavio"]
            row(f"the same, {m.group(1)} threads", "2^20", fmt_time(t), "one thread",
                fmt_time(b), f"{b / t:.1f}x faster", "-")

    # The one-thread limit of the job: the floor (reading the bytes, writing the tables in 1 MiB
    # pieces), reading the column on one thread at the project's own rate, three transforms at
    # FFTW's measured rate, formatting every cell at the project's rate (19 bytes a cell), and
    # the first touch of a complex series. Each row goes in after its size's batch rows.
    cell = fm.get("Spectrum/Ours")
    limit_exe = os.path.join(build, "bench", "bench_limit")
    for e in sorted(one_thread, reverse=True):
        t_one, inp, t_floor, table_bytes, at = one_thread[e]
        t_fftw = fft.get(f"BM_FftwMeasure/{1 << e}/1")
        if cell is None or t_fftw is None or not os.path.exists(limit_exe):
            continue
        progress(f"one-thread limit, 2^{e} lines ...")
        lim = gbench(limit_exe, env={"QUAVIO_BENCH_INPUT": inp})
        t_read = lim.get("BM_ReadColumnOneThread/real_time")
        t_touch = lim.get("BM_FirstTouch/real_time")
        if t_read is None or t_touch is None:
            continue
        t_limit = t_floor + t_read + 3 * t_fftw + table_bytes / 19 / 1e6 * cell + t_touch
        rows.insert(at, ("batch run, one thread, against the one-thread limit", f"2^{e}",
                         fmt_time(t_one), "floor + read column + 3 FFTW transforms + "
                         "format cells + first touch", fmt_time(t_limit),
                         f"{t_one / t_limit:.2f}x the limit", "within 1.3x"))

    report(rows, args)


def report(rows, args):
    pinned = f", pinned to cores {args.cpus}" if args.cpus else ""
    flushed = ("outputs removed and the page cache dropped before each run" if _flush["can"]
               else "outputs removed before each run, the page cache not dropped (not root)")
    lines = [f"Quavio benchmarks, {datetime.datetime.now():%Y-%m-%d %H:%M}, {platform.node()}, "
             f"{cpu_name()}, {os.cpu_count()} cores, {platform.system()} {platform.release()} "
             f"(the batch runs on the default threads unless said{pinned}; {args.runs} interleaved "
             f"rounds, order rotated, {flushed}; medians with their ranges, ratios the median of "
             "each round's own; numpy at 2^22 and up once)",
             "",
             "| measurement | lines | Quavio | peer | peer's figure | ratio | target |",
             "|---|---|---|---|---|---|---|"]
    lines += ["| " + " | ".join(r) + " |" for r in rows]
    print("\n".join(lines))
    with open(os.path.join(OUT, "results.md"), "w") as f:
        f.write("\n".join(lines) + "\n")


def cpu_name():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.machine()


if __name__ == "__main__":
    main()
