#!/usr/bin/env python3
"""Prints each benchmark's figure beside its budget, from Google Benchmark JSON files."""
import json
import sys

SCALE = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}  # to microseconds


def figure(bench, budget):
    kind = budget["figure"]
    if kind == "time":
        us = bench["real_time"] * SCALE[bench.get("time_unit", "ns")]
        return us / 1e3 if budget["unit"] == "ms" else us
    return bench.get(kind)


def main(budget_file, result_files):
    budgets = json.load(open(budget_file))["budgets"]
    rows = []
    for path in result_files:
        for bench in json.load(open(path)).get("benchmarks", []):
            if bench.get("run_type") == "aggregate" and bench.get("aggregate_name") != "median":
                continue
            # The budget with the longest matching name start: "X" and "XRepainted" differ.
            matching = [b for b in budgets if bench["name"].startswith(b["match"])]
            for b in sorted(matching, key=lambda b: len(b["match"]))[-1:]:
                value = figure(bench, b)
                ok = value is not None and value <= b["budget"]
                beside = [f"{c}={bench[c]:.3f}" for c in b.get("beside", []) if c in bench]
                rows.append((bench["name"], value, b, ok, beside))
    failed = 0
    print(f"{'benchmark':58} {'figure':>12}   budget")
    for name, value, b, ok, beside in rows:
        shown = "n/a" if value is None else f"{value:.3f}"
        print(f"{name:58} {shown:>12}   < {b['budget']} {b['unit']}  {'ok' if ok else 'OVER'}")
        if beside:
            print(f"{'':58} {'':>12}   {'  '.join(beside)}")
        failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
