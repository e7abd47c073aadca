#!/usr/bin/env python3
"""Write a synthetic run directory of N subbasins x M HRUs for speed measurements.

Every file is made from the example basin (examples/basin): its three subbasins, seven HRUs
and three reaches are repeated in turn, with the names renumbered, so every reader sees the
same kinds of records as in the example. See bench/README.md.
"""
import argparse
import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_EXAMPLE = os.path.join(HERE, os.pardir, "examples", "basin")

# Files every run reads under the same name; copied as they are.
SHARED_FILES = ["basin.bsn", "basin.wwq", "plant.dat", "till.dat", "pest.dat", "fert.dat", "urban.dat",
                "septwq.dat", "siltloam.sol", "siltloam.chm", "clay.sol", "clay.chm", "sandyloam.sol",
                "sandyloam.chm"]

TEMPLATE_SUBBASINS = 3
TEMPLATE_REACHES = 3
HRU_LINE = re.compile(r"^\d{9}\.hru")
NAME = re.compile(r"\d{9}")


def read(example, name):
    with open(os.path.join(example, name), encoding="ascii") as f:
        return f.read()


def write(out, name, text):
    with open(os.path.join(out, name), "w", encoding="ascii") as f:
        f.write(text)


def sub_prefix(i):
    return f"{i:05d}0000"


def hru_prefix(i, j):
    return f"{i:05d}{j:04d}"


def replace_value(text, label, value):
    """Puts value, right-aligned in 16 columns, on the line whose description is label."""
    lines = text.splitlines(keepends=True)
    for k, line in enumerate(lines):
        if "|" in line and line.split("|", 1)[1].strip() == label:
            lines[k] = f"{value:>16}" + line[16:]
            return "".join(lines)
    sys.exit(f"make_basin: no line '{label}' in the template")


class Templates:
    """The example's subbasins and HRUs, in the order the generator repeats them."""

    def __init__(self, example):
        self.example = example
        self.subbasins = []  # (.sub text, .wgn text)
        self.hrus = []       # (template prefix, .sub HRU line, extra files named on it)
        for t in range(1, TEMPLATE_SUBBASINS + 1):
            sub = read(example, f"{sub_prefix(t)}.sub")
            self.subbasins.append((sub, read(example, f"{sub_prefix(t)}.wgn")))
            for line in sub.splitlines():
                if HRU_LINE.match(line):
                    extras = [n for n in line[65:104].split() if n]
                    self.hrus.append((line[:9], line, extras))


def wgn_with_rain_scale(text, scale):
    """The statistics with the monthly rain means (PCPMM) scaled: each subbasin its own."""
    out = []
    for line in text.splitlines(keepends=True):
        if line.rstrip().endswith("PCPMM"):
            values = [float(line[6 * k:6 * k + 6]) for k in range(12)]
            line = "".join(f"{v * scale:6.2f}" for v in values) + line[72:]
        out.append(line)
    return "".join(out)


# Irrigation sources that name a subbasin's aquifer (3 shallow, 4 deep).
AQUIFER_SOURCES = (3, 4)


def own_irrigation_sources(text, template_sub, sub):
    """The management text with its aquifer irrigation sources in the template's own subbasin
    moved to subbasin sub: the general source location and the source number (i4, columns
    81-92) of the irrigation (2) and automatic irrigation (10) operations. Otherwise every copy
    would draw on the template subbasin's aquifer, and every subbasin would depend on it."""
    lines = text.splitlines(keepends=True)
    source = location = 0
    for line in lines:
        if "|" in line:
            label = line.split("|", 1)[1].strip()
            if label == "irrigation source":
                source = int(line[:16])
            elif label == "irrigation source location":
                location = int(line[:16])
    if source in AQUIFER_SOURCES and location == template_sub:
        text = replace_value(text, "irrigation source location", str(sub))
        lines = text.splitlines(keepends=True)
    for k, line in enumerate(lines):
        body = line.rstrip("\n")
        if "|" in body or len(body) < 92 or not body[16:18].strip().isdigit():
            continue
        if int(body[16:18]) not in (2, 10):
            continue
        op_source = int(body[24:27]) if body[24:27].strip() else 0
        number = int(body[80:92]) if body[80:92].strip() else 0
        if (op_source if op_source >= 1 else source) in AQUIFER_SOURCES and number == template_sub:
            lines[k] = body[:80] + f"{sub:12d}" + body[92:] + line[len(body):]
    return "".join(lines)


def fig_row(name, icode, ic, inum1, inum2=0, inum3=0, aux=None):
    row = f" {name:<9}{icode:6d}{ic:6d}{inum1:6d}{inum2:6d}{inum3:6d}"
    if aux is not None:
        row += " " * 6 + f"{aux:9d}"
    return row + "\n"


# The example's gauge files and the years they cover.
GAUGE_FILES = ("pcp1.pcp", "tmp1.tmp")
GAUGE_YEARS = 3


def make_basin(example, out, subbasins, hrus, years, setup_only, seed_code, weather="generated", print_code=None,
               logs=False, shared_irrigation_source=False):
    if subbasins < 1 or subbasins > 99999 or hrus < 1 or hrus > 9999:
        sys.exit(f"make_basin: subbasins must be 1 to 99999 and HRUs per subbasin 1 to 9999, "
                 f"not {subbasins} x {hrus}")
    t = Templates(example)
    os.makedirs(out, exist_ok=True)
    for name in SHARED_FILES:
        shutil.copyfile(os.path.join(example, name), os.path.join(out, name))

    cio = read(example, "file.cio")
    cio = replace_value(cio, "years simulated", str(years))
    cio = replace_value(cio, "warm-up years not printed", "0")
    cio = replace_value(cio, "random number cycles (0 = default seeds)", str(seed_code))
    cio = replace_value(cio, "run code: 4 = set up only", "4" if setup_only else "0")
    if print_code is not None:
        cio = replace_value(cio, "print frequency: 0 monthly, 1 daily, 2 annual", str(print_code))
    if not logs:
        # The template's daily logs would dominate a large basin's run time and disk.
        cio = replace_value(cio, "management log output.mgt", "0")
        cio = replace_value(cio, "ponds, wetlands and potholes to output.wtr", "0")
    if weather == "measured":
        if years > GAUGE_YEARS:
            sys.exit(f"make_basin: the example's gauge files cover {GAUGE_YEARS} years, not {years}")
        for name in GAUGE_FILES:
            shutil.copyfile(os.path.join(example, name), os.path.join(out, name))
    else:
        cio = replace_value(cio, "precipitation: 1 measured, 2 generated", "2")
        cio = replace_value(cio, "temperature: 1 measured, 2 generated", "2")
        for label in ("precipitation files", "precipitation gauges in all files", "precipitation gauges per file",
                      "temperature files", "temperature gauges in all files", "temperature gauges per file"):
            cio = replace_value(cio, label, "0")
    write(out, "file.cio", cio)

    fig = ["* Generated basin: subbasins, each through its own reach, summed to the outlet\n"]
    for i in range(1, subbasins + 1):
        sub_text, wgn_text = t.subbasins[(i - 1) % TEMPLATE_SUBBASINS]
        src = sub_prefix((i - 1) % TEMPLATE_SUBBASINS + 1)
        dst = sub_prefix(i)
        lines = []
        for line in sub_text.replace(src, dst).splitlines(keepends=True):
            if not HRU_LINE.match(line):
                lines.append(line)
        text = "".join(lines)
        text = replace_value(text, "number of HRUs", str(hrus))
        text = replace_value(text, "subbasin area, km2", f"{5.0 + (i % 17):.1f}")
        for j in range(1, hrus + 1):
            prefix, hru_line, extras = t.hrus[(j - 1) % len(t.hrus)]
            new = hru_prefix(i, j)
            text += hru_line.replace(prefix, new) + "\n"
            hru_text = read(example, f"{prefix}.hru")
            write(out, f"{new}.hru", replace_value(hru_text, "fraction of the subbasin", f"{1.0 / hrus:.6f}"))
            mgt = read(example, f"{prefix}.mgt")
            if not shared_irrigation_source:
                mgt = own_irrigation_sources(mgt, int(prefix[:5]), i)
            write(out, f"{new}.mgt", mgt)
            shutil.copyfile(os.path.join(example, f"{prefix}.gw"), os.path.join(out, f"{new}.gw"))
            for name in extras:
                shutil.copyfile(os.path.join(example, name), os.path.join(out, name.replace(prefix, new)))
        write(out, f"{dst}.sub", text)
        # Rain means 0.8 to 1.2 times the station's: the same seeds, statistics of its own.
        write(out, f"{dst}.wgn", wgn_with_rain_scale(wgn_text, 0.8 + 0.4 * ((i * 37) % 101) / 100.0))
        for ext in ("wus", "sno", "pnd"):
            name = os.path.join(example, f"{src}.{ext}")
            if os.path.exists(name):
                shutil.copyfile(name, os.path.join(out, f"{dst}.{ext}"))
        reach = sub_prefix((i - 1) % TEMPLATE_REACHES + 1)
        for ext in ("rte", "swq"):
            shutil.copyfile(os.path.join(example, f"{reach}.{ext}"), os.path.join(out, f"{dst}.{ext}"))
        fig.append(fig_row("subbasin", 1, i, i, aux=i))
        fig.append(f"          {dst}.sub\n")

    # Each subbasin through its reach (storages N+1 to 2N), then the reaches summed in a chain.
    for i in range(1, subbasins + 1):
        fig.append(fig_row("route", 2, subbasins + i, i, i))
        fig.append(f"          {sub_prefix(i)}.rte{sub_prefix(i)}.swq\n")
    total = subbasins + 1
    for i in range(2, subbasins + 1):
        fig.append(fig_row("add", 5, 2 * subbasins + i - 1, total, subbasins + i))
        total = 2 * subbasins + i - 1
    fig.append(fig_row("finish", 0, 0, 0))
    write(out, "basin.fig", "".join(fig))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("out", help="run directory to write (created; files in it are replaced)")
    p.add_argument("--subbasins", "-n", type=int, default=100, help="number of subbasins (default 100)")
    p.add_argument("--hrus", "-m", type=int, default=10, help="HRUs per subbasin (default 10)")
    p.add_argument("--years", type=int, default=1, help="years simulated (default 1)")
    p.add_argument("--setup-only", action="store_true", help="run code 4: read and set up, no day loop")
    p.add_argument("--seed-code", type=int, default=0, help="random number cycles on file.cio (default 0)")
    p.add_argument("--weather", choices=("generated", "measured"), default="generated",
                   help="generated precipitation and temperature, or the example's gauge files "
                        f"(at most {GAUGE_YEARS} years; default generated)")
    p.add_argument("--print-code", type=int, choices=(0, 1, 2, 3), default=None,
                   help="print frequency on file.cio: 0 monthly, 1 daily, 2 annual, 3 daily with the "
                        "sub-daily extras (default the template's)")
    p.add_argument("--logs", action="store_true",
                   help="keep the template's management and water-body logs (default off)")
    p.add_argument("--shared-irrigation-source", action="store_true",
                   help="keep the template's aquifer irrigation sources: every copy of an HRU irrigating "
                        "from subbasin 1's aquifer draws on it (default: each from its own subbasin's)")
    p.add_argument("--example", default=DEFAULT_EXAMPLE, help="directory of the template basin")
    a = p.parse_args()
    make_basin(a.example, a.out, a.subbasins, a.hrus, a.years, a.setup_only, a.seed_code, a.weather,
               a.print_code, a.logs, a.shared_irrigation_source)


if __name__ == "__main__":
    main()
