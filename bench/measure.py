#!/usr/bin/env python3
"""Times whole scripted runs of tagmend against copying the source; bench/run
calls it after the build (bench/run --help lists the options)."""
import argparse
import hashlib
import os
import pty
import re
import select
import statistics
import subprocess
import sys
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))

# The progress lines that open each stage, in run order.
STAGES = [
    ("load", re.compile(r"^ Loading games\.\.\.$")),
    ("extract", re.compile(r"^ Extracting Site, Event, & Round\.\.\.$")),
    ("sort", re.compile(r"^ Temporary sort to Site/Event\.\.\.$")),
    ("table", re.compile(r"^ Loading Site/Event change table\.\.\.$")),
    ("review", re.compile(r"^ \d+ table items loaded$")),
    ("rewrite", re.compile(r"^ Setting changes in games$")),
    ("back+write", re.compile(r"^ Resorting games to original order\.\.\.$")),
    ("gap", re.compile(r"^ \d+ games (written|appended) to ")),
    ("release", re.compile(r"^ Releasing memory$")),
]
SHOWN = ["load", "extract", "sort", "table", "review", "rewrite", "back+write", "release"]
PROMPTS = [(" Review option > ", b"\n"), ("Change item number? > ", b"\n"), (") > ", b"0\n"),
           (" Done. Press Enter... ", b"\n")]


def drive(exe, cwd, answers, timeout):
    """Runs exe in cwd with its standard output on a terminal, so that each
    line arrives as it is written, and standard input from a pipe. answers is
    the whole input, or None to answer each prompt as it appears: Enter at
    the menu and at a review prompt, 0 at the browser, Enter at the end. Returns the moment
    each stage began, the whole time, the peak memory in bytes, the exit
    status, the number of review prompts and whether it ran out of time."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    start = time.monotonic()
    proc = subprocess.Popen([exe], cwd=cwd, stdin=subprocess.PIPE, stdout=slave,
                            stderr=subprocess.DEVNULL, close_fds=True)
    os.close(slave)
    if answers is not None:
        proc.stdin.write(answers.encode())
        proc.stdin.close()
    marks, pending, prompts, timed_out = {}, b"", 0, False
    stage = 0
    while True:
        left = timeout - (time.monotonic() - start)
        if left <= 0:
            timed_out = True
            proc.kill()
            break
        ready, _, _ = select.select([master], [], [], min(left, 1.0))
        if not ready:
            continue
        try:
            data = os.read(master, 1 << 16)
        except OSError:
            break
        if not data:
            break
        now = time.monotonic() - start
        pending += data
        *lines, pending = pending.split(b"\n")
        for raw in lines:
            line = raw.rstrip(b"\r").decode("utf-8", "replace")
            if stage < len(STAGES) and STAGES[stage][1].match(line):
                marks[STAGES[stage][0]] = now
                stage += 1
        tail = pending.decode("utf-8", "replace")
        if tail.endswith(" Done. Press Enter... "):
            marks["done"] = now
        if answers is None:
            for text, reply in PROMPTS:
                if tail.endswith(text):
                    prompts += text == PROMPTS[0][0]
                    proc.stdin.write(reply)
                    proc.stdin.flush()
                    pending = b""
                    break
    os.close(master)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    whole = time.monotonic() - start
    return {"marks": marks, "whole": whole, "peak": usage.ru_maxrss * 1024,
            "rc": proc.returncode, "prompts": prompts, "timeout": timed_out}


def stages(run):
    """Seconds of each stage, from the moments its opening line and the next
    stage's line appeared; the release runs to the end of the process."""
    m = dict(run["marks"])
    m["end"] = run["whole"]
    order = [s for s, _ in STAGES] + ["end"]
    out = {}
    for i, s in enumerate(order[:-1]):
        if s in m:
            nxt = next((m[t] for t in order[i + 1:] if t in m), None)
            if nxt is not None and s != "gap":
                out[s] = nxt - m[s]
    if "back+write" in out and "gap" in m:  # the summary line ends the write
        out["back+write"] = m["gap"] - m["back+write"]
    return out


def timed(cmd):
    start = time.monotonic()
    subprocess.run(["bash", "-c", cmd], check=True)
    return time.monotonic() - start


def digest(*paths):
    h = hashlib.sha1()
    for p in paths:
        with open(p, "rb") as f:
            h.update(f.read())
    return h.hexdigest()[:10]


def prepare(a):
    os.makedirs(a.dir, exist_ok=True)
    gen = digest(os.path.join(HERE, "make_games.py"))
    tgen = digest(os.path.join(HERE, "make_games.py"), os.path.join(HERE, "make_table.py"))
    sources = {}
    for n in a.sizes:
        path = os.path.join(a.dir, "games-%d-s%d-%s-%s.pgn" % (n, a.seed, a.eol, gen))
        if a.regenerate or not os.path.exists(path):
            t = time.monotonic()
            subprocess.run([sys.executable, os.path.join(HERE, "make_games.py"), path + ".part",
                            str(n), "--seed", str(a.seed), "--eol", a.eol], check=True)
            os.replace(path + ".part", path)
            print("generated %s in %.1f s" % (path, time.monotonic() - t), flush=True)
        sources[n] = path
    table = os.path.join(a.dir, "table-%d-s%d-%s.txt" % (a.entries, a.seed, tgen))
    if a.regenerate or not os.path.exists(table):
        subprocess.run([sys.executable, os.path.join(HERE, "make_table.py"), table + ".part",
                        "--entries", str(a.entries), "--seed", str(a.seed),
                        "--game-seed", str(a.seed)], check=True)
        os.replace(table + ".part", table)
    empty = os.path.join(a.dir, "empty-table.txt")
    open(empty, "w").close()
    return sources, table, empty


def one_run(a, work, source, table, answers):
    for name in ("Trialout.txt", "Tagmend.INI", "Trial.txt", "SiteTab.txt"):
        try:
            os.remove(os.path.join(work, name))
        except FileNotFoundError:
            pass
    os.symlink(source, os.path.join(work, "Trial.txt"))
    os.symlink(table, os.path.join(work, "SiteTab.txt"))
    run = drive(a.exe, work, answers, a.timeout)
    try:
        os.remove(os.path.join(work, "Trialout.txt"))
    except FileNotFoundError:
        pass
    # A file system mounted with online discard frees a removed file's
    # blocks when it next commits: done here, so that the next run's own
    # sync does not wait for it.
    os.sync()
    ok = not run["timeout"] and run["rc"] == 0 and "gap" in run["marks"]
    run["state"] = "ok" if ok else "timeout" if run["timeout"] else "failed (exit %d)" % run["rc"]
    return run


def fmt(x, form="%.2f"):
    return "-" if x is None else form % x


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--sizes", default="10000,100000,1000000")
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=1800)
    ap.add_argument("--entries", type=int, default=5000)
    ap.add_argument("--table", choices=["full", "empty", "both"], default="full")
    ap.add_argument("--no-interactive", action="store_true")
    ap.add_argument("--regenerate", action="store_true")
    ap.add_argument("--eol", choices=["lf", "crlf"], default="crlf")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--dir", default="/tmp/tagmend-bench")
    a = ap.parse_args()
    a.sizes = [int(s.replace("_", "")) for s in a.sizes.split(",")]
    a.exe = os.path.abspath(a.exe)
    sources, table, empty = prepare(a)
    work = os.path.join(a.dir, "run")
    os.makedirs(work, exist_ok=True)
    copy = os.path.join(work, "copy.pgn")
    kinds = {"full": ["table"], "empty": ["empty"], "both": ["table", "empty"]}[a.table]
    summary = []
    for n in a.sizes:
        src = sources[n]
        mb = os.path.getsize(src) / 1e6
        print("\n== %d games, %.1f MB source, table %d entries ==" % (n, mb, a.entries), flush=True)
        print("%-12s %7s %7s %7s %7s %8s %7s %10s %7s %8s %7s %7s %8s %6s" % (
            "run", *SHOWN, "whole", "/copy", "/c+sync", "peak MB", "/size"))
        rows = {k: [] for k in kinds}
        copies, stopped = [], set()
        for rep in range(a.reps):
            c1 = timed('cat "%s" > "%s"' % (src, copy))
            os.remove(copy)
            os.sync()
            c2 = timed('cat "%s" > "%s" && sync "%s"' % (src, copy, copy))
            os.remove(copy)
            os.sync()
            copies.append((c1, c2))
            for k in kinds:
                if k in stopped:  # a run out of time is not repeated
                    continue
                answers = "\ns\n0\n\n" if k == "table" else "\n0\n\n"
                run = one_run(a, work, src, table if k == "table" else empty, answers)
                rows[k].append((run, c1, c2))
                show(k + " %d" % (rep + 1), run, c1, c2, os.path.getsize(src))
                if run["state"] == "timeout":
                    stopped.add(k)
        print("copy        %s s; copy+sync %s s" % (
            " ".join("%.2f" % c for c, _ in copies), " ".join("%.2f" % c for _, c in copies)))
        inter = None
        if "table" in stopped:
            print("interactive: not run, the silent run ran out of time")
        elif not a.no_interactive and "table" in kinds:
            inter = one_run(a, work, src, table, None)
            show("interactive", inter, None, None, os.path.getsize(src))
            print("interactive run: %d review prompts answered" % inter["prompts"])
        summary.append((n, mb, copies, rows, inter))
    print("\n== summary (medians; ratios are medians of the run-by-run ratios) ==")
    head = ("| games | source MB | copy s | copy+sync s | table | run s | x copy | x copy+sync "
            "| peak MB | x source | interactive s | x silent |")
    print(head)
    print("|" + "---|" * (head.count("|") - 1))
    for n, mb, copies, rows, inter in summary:
        for k, runs in rows.items():
            good = [r for r in runs if r[0]["state"] == "ok"]
            name = "%d entries" % a.entries if k == "table" else "empty"
            c1 = statistics.median(c for c, _ in copies)
            c2 = statistics.median(c for _, c in copies)
            if not good:
                state = runs[0][0]["state"] if runs else "-"
                print("| %d | %.0f | %.2f | %.2f | %s | %s | | | | | | |" % (n, mb, c1, c2, name, state))
                continue
            whole = statistics.median(r[0]["whole"] for r in good)
            r1 = statistics.median(r[0]["whole"] / r[1] for r in good)
            r2 = statistics.median(r[0]["whole"] / r[2] for r in good)
            peak = max(r[0]["peak"] for r in good)
            it, ix = "", ""
            if k == "table" and inter is not None:
                it = "%.2f" % inter["whole"] if inter["state"] == "ok" else inter["state"]
                ix = "%.2f" % (inter["whole"] / whole) if inter["state"] == "ok" else ""
            print("| %d | %.0f | %.2f | %.2f | %s | %.2f | %.1f | %.1f | %.0f | %.2f | %s | %s |" % (
                n, mb, c1, c2, name, whole, r1, r2, peak / 1e6, peak / (mb * 1e6), it, ix))
    print("\n== stages (seconds, median of the runs that ended) ==")
    print("| games | table | " + " | ".join(SHOWN) + " |")
    print("|" + "---|" * (len(SHOWN) + 2))
    for n, mb, copies, rows, inter in summary:
        for k, runs in rows.items():
            good = [stages(r[0]) for r in runs if r[0]["state"] == "ok"]
            if good:
                name = "%d entries" % a.entries if k == "table" else "empty"
                print("| %d | %s | " % (n, name) + " | ".join(
                    fmt(statistics.median(g.get(s, 0) for g in good)) for s in SHOWN) + " |")


def show(name, run, c1, c2, size):
    st = stages(run)
    cells = [fmt(st.get(s)) for s in SHOWN]
    if run["state"] != "ok":
        print("%-12s %s  %s after %.0f s" % (name, " ".join("%7s" % c for c in cells),
                                             run["state"], run["whole"]), flush=True)
        return
    print("%-12s %7s %7s %7s %7s %8s %7s %10s %7s %8.2f %7s %7s %8.0f %6.2f" % (
        name, *cells, run["whole"], fmt(c1 and run["whole"] / c1, "%.1f"),
        fmt(c2 and run["whole"] / c2, "%.1f"), run["peak"] / 1e6, run["peak"] / size), flush=True)


if __name__ == "__main__":
    main()
