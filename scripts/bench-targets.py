#!/usr/bin/env python3
"""Prints the speed targets beside the figures of one benchmark run.

Reads the folder bench.sh filled: each benchmark program's JSON (Google Benchmark's
--benchmark_out) and the JSON lines of bench-match.sh, bench-batch.sh and bench-window.sh.
A figure that the run did not measure shows as "-". Medians only.
"""
import json
import pathlib
import sys


def medians(folder):
    """{benchmark run name: its median row} over every program's JSON."""
    rows = {}
    for path in sorted(folder.glob("*.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError) as e:
            print(f"bench-targets: {path.name} unreadable ({e}); its figures show as -", file=sys.stderr)
            continue
        for b in data.get("benchmarks", []):
            if b.get("aggregate_name", "median") != "median":
                continue
            rows[b.get("run_name", b["name"])] = b
    return rows


def lines(folder):
    """The merged JSON objects of the scripts' .jsonl files."""
    merged = {}
    for path in sorted(folder.glob("*.jsonl")):
        for line in path.read_text().splitlines():
            try:
                merged.update(json.loads(line))
            except ValueError:
                pass
    return merged


def find(rows, prefix):
    """The median row whose run name starts with `prefix` + "/" or equals it."""
    for name, row in rows.items():
        if name == prefix or name.startswith(prefix + "/"):
            return row
    return None


def ms(row):
    if row is None:
        return None
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[row.get("time_unit", "ns")]
    return row["real_time"] * scale


def main():
    folder = pathlib.Path(sys.argv[1])
    rows, extra = medians(folder), lines(folder)
    table = []  # (measure, figure, beside, target, met)

    def add(measure, value, target, ok, fmt="{:.3f}", beside=""):
        shown = "-" if value is None else fmt.format(value)
        met = "-" if value is None else ("yes" if ok(value) else "NO")
        table.append((measure, shown, beside, target, met))

    for n in (500, 5000, 20000):
        row = find(rows, f"BM_CrowdInCity/{n}")
        c = row or {}
        add(f"navigation / like-for-like DetourCrowd, {n}", c.get("nav_vs_crowd_alike"), "<= 0.15",
            lambda v: v <= 0.15,
            beside=f"{c['ours_nav_ns_agent']:.0f} vs {c['crowd_alike_ns_agent']:.0f} ns/agent" if row else "")
    for n in (500, 5000, 20000):
        row = find(rows, f"BM_CrowdInCity/{n}")
        c = row or {}
        add(f"physics / Box2D step, {n}", c.get("phys_vs_box2d_step"), "<= 0.1", lambda v: v <= 0.1,
            beside=f"{c['ours_phys_ns_agent']:.0f} vs {c['box2d_step_ns_agent']:.0f} ns/agent" if row else "")
    frame = {n: find(rows, f"BM_MatchFrame/{n}") for n in (500, 5000, 20000)}
    for n, target in ((500, 0.15), (5000, 1.5), (20000, 8.0)):
        add(f"whole match frame, {n} people (ms)", ms(frame[n]), f"<= {target:g}", lambda v, t=target: v <= t)
    p95 = (frame[20000] or {}).get("p95_ms")
    add("whole match frame, 20000 people, p95 (ms)", p95, "<= 12", lambda v: v <= 12)
    if frame[500] and frame[20000]:
        ratio = frame[20000]["per_person"] / frame[500]["per_person"]
        beside = f"{frame[500]['per_person'] * 1e9:.0f} -> {frame[20000]['per_person'] * 1e9:.0f} ns/person"
    else:
        ratio, beside = None, ""
    add("cost per person, 500 to 20000", ratio, "<= x1.3", lambda v: v <= 1.3, "x{:.2f}", beside)
    for n in (500, 5000):
        add(f"heap allocations, steady frame, {n}", (frame[n] or {}).get("allocs_per_frame"), "0",
            lambda v: v < 0.005, "{:.2f}")
    add("headless 60 s match, wall (s)", extra.get("match_seconds_median"), "<= 0.2", lambda v: v <= 0.2)
    add(f"batch of {extra.get('matches', 1000)} matches on {extra.get('jobs', 8)} jobs (s)",
        extra.get("batch_seconds"), "<= 30", lambda v: v <= 30)
    add("batch throughput / jobs x one-job throughput", extra.get("scaling"), ">= 0.8", lambda v: v >= 0.8)
    add("windowed 720x1280, one core of software GL (fps)", extra.get("window_fps"), ">= 30",
        lambda v: v >= 30, "{:.1f}")

    widths = [max(len(r[i]) for r in table + [("measure", "figure", "beside", "target", "met")]) for i in range(5)]
    print("== targets")
    for r in [("measure", "figure", "beside", "target", "met")] + table:
        print("  ".join(cell.ljust(w) for cell, w in zip(r, widths)).rstrip())


if __name__ == "__main__":
    main()
