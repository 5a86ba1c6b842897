#!/usr/bin/env python3
"""Prints each benchmark's figure beside its budget, from Google Benchmark JSON files.

Fails (exit 1) when a figure is over its budget, when a benchmark reported an error instead of
a figure, and when a budget matched no benchmark at all (a renamed or lost benchmark must not
pass unseen)."""
import json
import sys

SCALE = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}  # to microseconds


def figure(bench, budget):
    kind = budget["figure"]
    if kind == "time":
        us = bench["real_time"] * SCALE[bench.get("time_unit", "ns")]
        return us / 1e3 if budget["unit"] == "ms" else us
    return bench.get(kind)


def best_budget(name, budgets):
    # The budget with the longest matching name start: "X" and "XRepainted" differ.
    matching = [b for b in budgets if name.startswith(b["match"])]
    return max(matching, key=lambda b: len(b["match"])) if matching else None


def main(budget_file, result_files, out=sys.stdout):
    with open(budget_file) as f:
        budgets = json.load(f)["budgets"]
    rows = []
    used = set()
    for path in result_files:
        with open(path) as f:
            benches = json.load(f).get("benchmarks", [])
        for bench in benches:
            errored = bench.get("error_occurred", False)
            if (not errored and bench.get("run_type") == "aggregate"
                    and bench.get("aggregate_name") != "median"):
                continue
            b = best_budget(bench["name"], budgets)
            if b is not None:
                used.add(b["match"])
            if errored:
                rows.append((bench["name"], None, b, False, [],
                             "ERROR: " + bench.get("error_message", "no figure")))
                continue
            if b is None:
                rows.append((bench["name"], None, None, True, [], "no budget"))
                continue
            value = figure(bench, b)
            ok = value is not None and value <= b["budget"]
            beside = [f"{c}={bench[c]:.3f}" for c in b.get("beside", []) if c in bench]
            rows.append((bench["name"], value, b, ok, beside, "ok" if ok else "OVER"))
    for b in budgets:
        if b["match"] not in used:
            rows.append((b["match"] + "*", None, b, False, [], "MISSING: no benchmark matched"))
    failed = 0
    print(f"{'benchmark':58} {'figure':>12}   budget", file=out)
    for name, value, b, ok, beside, verdict in rows:
        shown = "n/a" if value is None else f"{value:.3f}"
        limit = f"< {b['budget']} {b['unit']}" if b is not None else ""
        print(f"{name:58} {shown:>12}   {limit}  {verdict}", file=out)
        if beside:
            print(f"{'':58} {'':>12}   {'  '.join(beside)}", file=out)
        failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
