#!/usr/bin/env python3
"""Checks the per-night and per-section figures of `velmora --report LOG --json` against a
computation of its own: the guide log read with the csv module, the figures worked out with
plain two-pass sums.

usage: check_sections.py VELMORA LOG [--axes radec] [--arcsec | --arcsec-per-pixel N]
"""
import csv
import datetime
import json
import math
import struct
import subprocess
import sys

RMS_LEVEL, STEP_LEVEL = 0.5, 0.8


def single(v):
    """The value as the monitor holds a sample: single precision."""
    return struct.unpack("f", struct.pack("f", v))[0]


def clock(text):
    return datetime.datetime.strptime(text.strip()[:19], "%Y-%m-%d %H:%M:%S")


def read_log(path, axes, scale):
    """The guiding sections: start, end, frames (a, b values), drops, events."""
    sections = []
    section = None
    columns = None
    calibration = None
    names = ("RARawDistance", "DECRawDistance") if axes == "radec" else ("dx", "dy")
    with open(path, newline="") as f:
        lines = f.read().splitlines()

    def close(ends=None):
        nonlocal section, columns
        if section is not None:
            if section["lost"]:
                section["events"].append(section["lost"])
            end = section["start"] + datetime.timedelta(seconds=section["last"])
            section["end"] = max(end, ends) if ends and ends >= section["start"] else end
            sections.append(section)
        section, columns = None, None

    for line in lines:
        if line.startswith("Guiding Begins at "):
            close()
            section = {"start": clock(line[18:]), "values": [], "drops": 0, "events": [], "last": 0.0,
                       "lost": None, "scale": None}
            if calibration is not None:
                section["events"].append({"kind": "calibration", "at": calibration})
                calibration = None
        elif line.startswith("Guiding Ends at "):
            close(clock(line[16:]))
        elif line.startswith("Calibration Begins at "):
            close()
            calibration = clock(line[22:])
        elif line.startswith("PHD2 version"):
            close()
        elif section is None:
            continue
        elif line.startswith("Pixel scale = ") and columns is None:
            word = line[14:].split()[0].rstrip(",")
            section["scale"] = float(word) if word.replace(".", "", 1).isdigit() else None
        elif line.startswith("Frame,"):
            columns = line.split(",")
        elif columns is None:
            continue
        elif line.startswith("INFO:"):
            at = section["start"] + datetime.timedelta(seconds=section["last"])
            kind = None
            if "SETTLING STATE CHANGE" in line:
                kind = ("settling_started" if "started" in line else "settling_done" if "complete" in line
                        else "settling_failed" if "failed" in line else None)
            elif "DITHER" in line:
                kind = "dither"
            elif "PAUSE" in line or "paused" in line:
                kind = "paused"
            elif "RESUME" in line or "resumed" in line:
                kind = "resumed"
            if kind:
                if section["lost"]:
                    section["events"].append(section["lost"])
                    section["lost"] = None
                section["events"].append({"kind": kind, "at": at})
        elif line[:1].isdigit():
            row = dict(zip(columns, next(csv.reader([line]))))
            t = float(row["Time"])
            section["last"] = max(section["last"], t)
            at = section["start"] + datetime.timedelta(seconds=t)
            if row["mount"] == "DROP":
                section["drops"] += 1
                if section["lost"]:
                    section["lost"]["frames"] += 1
                    section["lost"]["until"] = at
                else:
                    section["lost"] = {"kind": "star_lost", "at": at, "until": at, "frames": 1}
                continue
            if section["lost"]:
                section["events"].append(section["lost"])
                section["lost"] = None
            a, b = single(float(row[names[0]])), single(float(row[names[1]]))
            k = scale if scale is not None and scale != "own" else section["scale"] if scale == "own" else None
            if k is not None:
                a, b = single(a * k), single(b * k)
            section["values"].append((a, b))
    close()
    return sections


def figures(values):
    n = len(values)
    if n == 0:
        return None
    mean = sum(values) / n
    steps = [q - p for p, q in zip(values, values[1:])]
    return {
        "rms": math.sqrt(sum(v * v for v in values) / n),
        "std": math.sqrt(sum((v - mean) ** 2 for v in values) / n),
        "peak_plus": max(0.0, max(values)),
        "peak_minus": min(0.0, min(values)),
        "step_plus": max([0.0] + steps),
        "step_minus": min([0.0] + steps),
        "share_past_rms_alert": sum(abs(v) > RMS_LEVEL for v in values) / n,
        "share_past_step_alert": sum(abs(s) > STEP_LEVEL for s in steps) / n,
    }


failures = []


def expect(what, got, want, tolerance=1e-9):
    if isinstance(want, float):
        if got is None or abs(got - want) > tolerance * max(1.0, abs(want)):
            failures.append(f"{what}: got {got}, want {want}")
    elif got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def check_axis(what, got, values):
    want = figures(values)
    if want is None:
        expect(what, got, None)
        return
    for key in ("rms", "std", "share_past_rms_alert", "share_past_step_alert"):
        expect(f"{what} {key}", got[key], want[key])
    # Peaks and steps are single-precision numbers printed in their shortest form.
    for key in ("peak_plus", "peak_minus", "step_plus", "step_minus"):
        expect(f"{what} {key}", single(got[key]), single(want[key]), 0.0)


def main():
    velmora, log = sys.argv[1], sys.argv[2]
    options = sys.argv[3:]
    axes = "radec" if "radec" in options else "camera"
    scale = None
    if "--arcsec" in options:
        scale = "own"
    if "--arcsec-per-pixel" in options:
        scale = float(options[options.index("--arcsec-per-pixel") + 1])
    run = subprocess.run([velmora, "--report", log, "--json"] + options, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"velmora failed ({run.returncode}): {run.stderr}")
    report = json.loads(run.stdout)
    sections = read_log(log, axes, scale)
    if scale == "own" and len({s["scale"] for s in sections}) != 1:
        sys.exit("the log states more than one pixel scale: --arcsec does not apply")

    keys = ("ra", "dec") if axes == "radec" else ("x", "y")
    expect("axis names", report["axes"], ["RA", "Dec"] if axes == "radec" else ["X", "Y"])
    got_sections = [s for night in report["nights"] for s in night["sections"]]
    expect("sections", len(got_sections), len(sections))
    for number, (got, want) in enumerate(zip(got_sections, sections), 1):
        what = f"section {number}"
        expect(f"{what} start", got["start"], want["start"].strftime("%Y-%m-%d %H:%M:%S"))
        expect(f"{what} end", got["end"], want["end"].strftime("%Y-%m-%d %H:%M:%S"))
        expect(f"{what} seconds", got["seconds"], (want["end"] - want["start"]).total_seconds(), 1e-6)
        expect(f"{what} frames", got["frames"], len(want["values"]))
        expect(f"{what} dropped", got["dropped"], want["drops"])
        for k, key in enumerate(keys):
            check_axis(f"{what} {key}", got[key], [v[k] for v in want["values"]])
        events = [(e["kind"], e["time"], e.get("frames")) for e in got["events"]]
        wanted = [(e["kind"], e["at"].strftime("%Y-%m-%d %H:%M:%S"), e.get("frames")) for e in want["events"]]
        expect(f"{what} events", events, wanted)

    # Nights: noon to noon, by the evening's date; their figures over all their sections.
    nights = {}
    for s in sections:
        nights.setdefault((s["start"] - datetime.timedelta(hours=12)).strftime("%Y-%m-%d"), []).append(s)
    expect("nights", [n["date"] for n in report["nights"]], sorted(nights))
    for night in report["nights"]:
        mine = nights.get(night["date"], [])
        values = [v for s in mine for v in s["values"]]
        expect(f"night {night['date']} frames", night["frames"], len(values))
        expect(f"night {night['date']} dropped", night["dropped"], sum(s["drops"] for s in mine))
        for k, key in enumerate(keys):
            got = dict(night[key])
            want = figures([v[k] for v in values])
            for name in ("rms", "std"):
                expect(f"night {night['date']} {key} {name}", got[name], want[name])
            # Steps across two sections are no steps: the night's are the largest of its sections'.
            for name, pick in (("step_plus", max), ("step_minus", min)):
                per = [figures([v[k] for v in s["values"]]) for s in mine if s["values"]]
                expect(f"night {night['date']} {key} {name}", single(got[name]), single(pick(p[name] for p in per)), 0.0)

    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print(f"{len(sections)} sections in {len(nights)} nights agree with the report ({axes}, scale {scale})")


main()
