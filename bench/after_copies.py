#!/usr/bin/env python3
"""Times a scripted run right after the two copies of a repetition and the
same run again right after it, to show what the order of the benchmark's
runs costs the first of them.

usage: bench/after_copies.py SOURCE TABLE [--reps N] [--exe PATH]

SOURCE and TABLE as bench/run generates them (for example
/tmp/tagmend-bench/games-1000000-s1-crlf-*.pgn and table-5000-s1-*.txt).
Each repetition copies SOURCE twice as bench/run does (the second copy
synced), then makes two menu runs with `s` at the first prompt, and prints
both runs' back+write stage and whole time.
"""
import argparse
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import measure  # noqa: E402


def main():
    p = argparse.ArgumentParser()
    p.add_argument("source")
    p.add_argument("table")
    p.add_argument("--reps", type=int, default=4)
    p.add_argument("--exe", default=os.path.join(HERE, "..", "build-release", "tagmend"))
    a = p.parse_args()
    a.timeout = 600
    work = os.path.join(os.path.dirname(os.path.abspath(a.source)), "run-after-copies")
    os.makedirs(work, exist_ok=True)
    copy = os.path.join(work, "copy.pgn")
    firsts, seconds = [], []
    for rep in range(a.reps):
        measure.timed("cat '%s' > '%s'; rm -f '%s'; sync" % (a.source, copy, copy))
        measure.timed("cat '%s' > '%s' && sync '%s'; rm -f '%s'; sync" % (a.source, copy, copy, copy))
        runs = [measure.one_run(a, work, a.source, a.table, "\ns\n0\n\n") for _ in range(2)]
        for run in runs:
            if run["state"] != "ok":
                sys.exit("run %s" % run["state"])
        first, second = (measure.stages(r)["back+write"] for r in runs)
        firsts.append(runs[0]["whole"])
        seconds.append(runs[1]["whole"])
        print("%d: first back+write %.2f whole %.2f | second back+write %.2f whole %.2f"
              % (rep + 1, first, runs[0]["whole"], second, runs[1]["whole"]), flush=True)
    print("medians: first %.2f s, second %.2f s" % (statistics.median(firsts), statistics.median(seconds)))


if __name__ == "__main__":
    main()
