#!/usr/bin/env python3
"""bench/report.py fails on a figure over budget, an errored benchmark and an unmatched budget."""
import io
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "bench"))
import report  # noqa: E402

BUDGETS = {"budgets": [
    {"match": "BM_Tick", "figure": "time", "unit": "us", "budget": 50},
    {"match": "BM_TickRepainted", "figure": "time", "unit": "us", "budget": 300},
]}


def median(name, ns):
    return {"name": name + "_median", "run_type": "aggregate", "aggregate_name": "median",
            "real_time": ns, "time_unit": "ns"}


class Report(unittest.TestCase):
    def run_report(self, benches, budgets=BUDGETS):
        with tempfile.TemporaryDirectory() as d:
            bf, rf = os.path.join(d, "budgets.json"), os.path.join(d, "r.json")
            with open(bf, "w") as f:
                json.dump(budgets, f)
            with open(rf, "w") as f:
                json.dump({"benchmarks": benches}, f)
            out = io.StringIO()
            return report.main(bf, [rf], out), out.getvalue()

    def test_cases(self):
        cases = [
            ("within budget", [median("BM_Tick", 7000), median("BM_TickRepainted", 31000)], 0,
             "ok"),
            ("over budget", [median("BM_Tick", 70000), median("BM_TickRepainted", 31000)], 1,
             "OVER"),
            ("the longer match decides", [median("BM_Tick", 7000),
                                          median("BM_TickRepainted", 200000)], 0, "ok"),
            ("errored", [median("BM_Tick", 7000),
                         {"name": "BM_TickRepainted", "run_type": "iteration",
                          "error_occurred": True, "error_message": "no window",
                          "real_time": 0, "time_unit": "ns"}], 1, "ERROR: no window"),
            ("a budget no benchmark matched", [median("BM_Tick", 7000)], 1, "MISSING"),
        ]
        for what, benches, status, seen in cases:
            with self.subTest(what):
                code, text = self.run_report(benches)
                self.assertEqual(code, status, text)
                self.assertIn(seen, text)


if __name__ == "__main__":
    unittest.main()
