#!/usr/bin/env python3
"""The tables of bench/run.sh and bench/archiver_settings.sh, from their results.

  bench_table.py table RESULTS_DIR LOAD_BEFORE LOAD_AFTER
  bench_table.py archiver RESULTS.tsv

Every ratio is the project's time over the reference's (below 1: faster),
taken in pairs measured in the same run, then summed up as the median, the
minimum and the maximum of the pairs.
"""
import glob
import json
import os
import statistics
import sys
from collections import defaultdict

NO_RESULT = "no result (see its .txt)"  # its benchmark failed


def base_name(name):
    """A benchmark's name without the parts its options add (/real_time, /iterations:1...)."""
    options = ("iterations:", "repeats:", "min_time:", "real_time", "manual_time", "threads:")
    return "/".join(part for part in name.split("/") if not part.startswith(options))


def load(path):
    """The per-repetition runs of a Google Benchmark JSON file, by name, in order."""
    runs = defaultdict(list)
    if not os.path.exists(path):
        return runs
    try:
        with open(path) as f:
            data = json.load(f)
    except ValueError:  # a run that failed before writing its results
        return runs
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        runs[base_name(b.get("run_name", b["name"]))].append(b)
    for name in runs:
        runs[name].sort(key=lambda b: b.get("repetition_index", 0))
    return runs


def seconds(b):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def spread(values):
    return statistics.median(values), min(values), max(values)


def paired(project, reference, time=seconds):
    """Ratios of the i-th project run over the i-th reference run."""
    return [time(p) / time(r) for p, r in zip(project, reference)]


def row(measure, project="", reference="", ratios=None, goal="-", met=None):
    return {"measure": measure, "project": project, "reference": reference,
            "ratios": ratios or [], "goal": goal, "met": met}


def rate_rows(runs, specs):
    """Rows whose figure is a rate: (measure, project, reference, key, scale, unit, goal, test)."""
    rows = []
    for measure, p, r, key, scale, unit, goal, test in specs:
        project, reference = runs.get(p, []), runs.get(r, [])
        if not project or not reference:
            rows.append(row(measure, NO_RESULT, goal=goal))
            continue
        figure = statistics.median(b[key] for b in project) / scale
        base = statistics.median(b[key] for b in reference) / scale
        ratios = [rb[key] / pb[key] for pb, rb in zip(project, reference)]
        rows.append(row(measure, f"{figure:.3g} {unit}", f"{base:.3g} {unit}", ratios, goal,
                        test(figure) if test else None))
    return rows


def time_rows(runs, specs, unit="ms", scale=1e3):
    """Rows whose figure is a time: (measure, project, reference, goal, most ratio)."""
    rows = []
    for measure, p, r, goal, most in specs:
        project, reference = runs.get(p, []), runs.get(r, [])
        if not project or not reference:
            rows.append(row(measure, NO_RESULT, goal=goal))
            continue
        ratios = paired(project, reference)
        figure = statistics.median(seconds(b) for b in project) * scale
        base = statistics.median(seconds(b) for b in reference) * scale
        rows.append(row(measure, f"{figure:.4g} {unit}", f"{base:.4g} {unit}", ratios, goal,
                        statistics.median(ratios) <= most if most else None))
    return rows


def merged(paths):
    """The runs of several one-repetition files, in the files' order."""
    runs = defaultdict(list)
    for path in paths:
        for name, each in load(path).items():
            runs[name].extend(each)
    return runs


def archiver_tsv(path):
    """(tool, size) -> setting -> run -> (seconds, bytes), and the sources' bytes."""
    table = defaultdict(lambda: defaultdict(dict))
    source = {}
    if not os.path.exists(path):
        return table, source
    with open(path) as f:
        for line in f:
            tool, size, setting, run, secs, size_bytes, source_bytes = line.rstrip("\n").split("\t")
            table[(tool, int(size))][setting][int(run)] = (float(secs), int(size_bytes))
            source[int(size)] = int(source_bytes)
    return table, source


def archiver_row(path, quick):
    measure = "archiving the package mix, packer's switches vs today's"
    goal = ">= 3x faster, <= 20% larger (500 MB)"
    table, _ = archiver_tsv(path)
    keys = [k for k in table if k[0] == "linux"]
    if not keys:
        return row(measure, NO_RESULT, goal=goal)
    key = max(keys, key=lambda k: k[1])
    settings = table[key]
    packer, default = settings["packer"], settings["default"]
    ratios = [packer[r][0] / default[r][0] for r in packer if r in default]
    growth = statistics.median(packer[r][1] for r in packer) / \
        statistics.median(default[r][1] for r in default) - 1
    tp = statistics.median(v[0] for v in packer.values())
    td = statistics.median(v[0] for v in default.values())
    met = statistics.median(ratios) <= 1 / 3 and growth <= 0.20 if key[1] >= 500 else None
    return row(f"{measure}, {key[1]} MB", f"{tp:.3g} s, {growth * 100:+.1f}% size",
               f"{td:.3g} s", ratios, goal, met)


def format_table(rows):
    header = ["measure", "project", "reference", "ratio median", "min", "max", "goal", "met"]
    lines = []
    for r in rows:
        if r["ratios"]:
            m, lo, hi = spread(r["ratios"])
            ratio = [f"{m:.2f}x", f"{lo:.2f}x", f"{hi:.2f}x"]
        else:
            ratio = ["-", "-", "-"]
        met = "-" if r["met"] is None else ("yes" if r["met"] else "NO")
        lines.append([r["measure"], r["project"], r["reference"], *ratio, r["goal"], met])
    widths = [max(len(str(x)) for x in col) for col in zip(header, *lines)]
    out = [" | ".join(h.ljust(w) for h, w in zip(header, widths)),
           "-|-".join("-" * w for w in widths)]
    out += [" | ".join(str(x).ljust(w) for x, w in zip(line, widths)) for line in lines]
    return "\n".join(out)


def table(results, load_before, load_after):
    quick = os.path.exists(os.path.join(results, "quick"))
    rows = []
    aes = load(os.path.join(results, "aes.json"))
    rows += time_rows(aes, [
        ("AES-128 encrypt a block vs OpenSSL (software)", "zvEncrypt/128", "opensslEncrypt/128", "-", 0),
        ("AES-256 encrypt a block vs OpenSSL (software)", "zvEncrypt/256", "opensslEncrypt/256", "-", 0),
        ("AES-128 decrypt a block vs OpenSSL (software)", "zvDecrypt/128", "opensslDecrypt/128", "-", 0),
        ("AES-256 decrypt a block vs OpenSSL (software)", "zvDecrypt/256", "opensslDecrypt/256", "-", 0),
        ("AES-128 key setup vs OpenSSL's two", "zvSetKey128", "opensslSetKeys128", "-", 0),
    ], unit="ns", scale=1e9)
    mask = load(os.path.join(results, "card_mask.json"))
    rows += rate_rows(mask, [
        ("card masker on log text with digits vs the bare copy loop", "BM_MaskLogText",
         "BM_CopyLoopOnly", "bytes_per_second", 1e9, "GB/s", ">= 0.5 GB/s", lambda v: v >= 0.5),
        ("card masker on that log as UTF-16LE vs the bare copy loop", "BM_MaskUtf16LogText",
         "BM_CopyLoopOnly", "bytes_per_second", 1e9, "GB/s", ">= 0.5 GB/s", lambda v: v >= 0.5),
    ])
    # Each kind of line of that log alone: what reading digits through its joiners costs.
    rows += rate_rows(mask, [
        (f"card masker on {what} alone vs the bare copy loop", f"BM_MaskLines/{name}",
         "BM_CopyLoopOnly", "bytes_per_second", 1e9, "GB/s", "-", None)
        for name, what in (("dates", "dates and times"), ("tables", "tables of small numbers"),
                           ("addresses", "addresses and ports"), ("hexDumps", "hex dumps"))
    ])
    history = load(os.path.join(results, "history.json"))
    rows += rate_rows(history, [
        ("history export (masking on) vs only walking the files", "ExportHistory", "WalkHistory",
         "items_per_second", 1e6, "M records/s", ">= 1.5 M records/s", lambda v: v >= 1.5),
    ])
    selection = merged(sorted(glob.glob(os.path.join(results, "selection-*.json"))))
    rows += time_rows(selection, [
        ("select+copy 50,000 logs, 90 days vs cp -r", "BM_SelectAndCopy90Days", "BM_ReferenceCopy",
         "<= 1.3x", 1.3),
        ("archiving the 50,000 logs vs 7za a with today's switches", "BM_ArchivePackage",
         "BM_ReferenceArchive", "-", 0),
        ("verification (7za t + read-back) vs 7za t", "BM_VerifyArchive", "BM_ReferenceTest",
         "<= 1.2x", 1.2),
        ("deletion of the package vs rm -r", "BM_DeletePackage", "BM_ReferenceDelete", "<= 1.2x", 1.2),
    ])
    search = load(os.path.join(results, "search.json"))
    rows += time_rows(search, [
        ("log folder search, 100,000 files, 90 days: one pass vs a search per day",
         "BM_SearchOnePass", "BM_SearchPerDay", "<= 0.33x (3x faster)", 1 / 3),
    ])
    rows.append(archiver_row(os.path.join(results, "archiver.tsv"), quick))
    reader = load(os.path.join(results, "reader.json"))
    for command in ("verificar", "resumo"):
        runs = reader.get(f"ReaderAgainstArchiver/{command}", [])
        measure = f"ZVLeitor {command} of a 90-day bundle vs 7za t"
        if not runs:
            rows.append(row(measure, "skipped (--quick)" if quick else NO_RESULT, goal="<= 1.5x"))
            continue
        ratios = [b["ratio"] for b in runs]
        rows.append(row(measure, f"{statistics.median(seconds(b) for b in runs):.3g} s",
                        f"{statistics.median(b['7za_t_s'] for b in runs):.3g} s", ratios, "<= 1.5x",
                        statistics.median(ratios) <= 1.5))
    print(format_table(rows))
    print(f"\nratio: the project's time over the reference's, in pairs of the same run "
          f"(median, min, max). Load average (1, 5, 15 min): {load_before} before, "
          f"{load_after} after; {os.cpu_count()} processors.")


def archiver_table(path):
    table_, source = archiver_tsv(path)
    header = ["archiver", "MB", "setting", "time median", "min", "max", "vs today's",
              "vs default level, same threads", "archive MB", "size vs default level"]
    lines = []

    def faster(runs, base):
        ratios = [base[r][0] / runs[r][0] for r in runs if r in base]
        return f"{statistics.median(ratios):.2f}x faster" if ratios else "-"

    for (tool, size), settings in sorted(table_.items()):
        today = settings.get("default", {})
        for setting, runs in settings.items():
            threads = setting.partition(" ")[2]
            same = settings.get("default" + (" " + threads if threads else ""), {})
            size_mb = statistics.median(v[1] for v in runs.values()) / 1e6
            growth = "-"
            if same:
                growth = f"{(size_mb * 1e6 / statistics.median(v[1] for v in same.values()) - 1) * 100:+.1f}%"
            if tool == "sizes32":
                timing = ["-"] * 5
            else:
                timing = [f"{x:.2f} s" for x in spread([v[0] for v in runs.values()])]
                timing += [faster(runs, today), faster(runs, same)]
            lines.append([tool, f"{source.get(size, 0) / 1e6:.0f}", setting, *timing,
                          f"{size_mb:.2f}", growth])
    widths = [max(len(str(x)) for x in col) for col in zip(header, *lines)]
    print(" | ".join(h.ljust(w) for h, w in zip(header, widths)))
    print("-|-".join("-" * w for w in widths))
    for line in lines:
        print(" | ".join(str(x).ljust(w) for x, w in zip(line, widths)))
    print("\nvs ...: the other setting's time over this one's, in pairs of the same round (median). "
          "today's: the default level and threads. sizes32: the shipped 32-bit 7za.exe, sizes only.")


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "archiver":
        archiver_table(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "table":
        table(*sys.argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
