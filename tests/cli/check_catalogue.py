#!/usr/bin/env python3
"""Reads a ZVLeitor catalogue (SQLite) for the whole-program test, from a copy
so that the catalogue itself is never opened by anyone but ZVLeitor.

check_catalogue.py owners <catalogue>
    the owner rule's rows, one a line: "day owner component shop machine",
    then "owned <day> <network key> <status> <records>" lines
check_catalogue.py figures <catalogue> <sha256> <resumo text (UTF-8)>
    compares what the catalogue keeps of the bundle with resumo's figures;
    prints "ok: ..." or "FAILED: ..." per figure
check_catalogue.py row <catalogue> <sha256>
    the bundle's row as "column=value" lines (Windows-1252 shown as UTF-8)
check_catalogue.py whole <catalogue>
    "ok" when SQLite's integrity check passes and the schema is there
Days are printed as DD/MM/YYYY.
"""
import datetime
import os
import re
import shutil
import sqlite3
import sys
import tempfile

EPOCH = datetime.date(1970, 1, 1)


def day_text(number):
    return (EPOCH + datetime.timedelta(days=number)).strftime("%d/%m/%Y")


def opened(path):
    folder = tempfile.mkdtemp()
    copy = os.path.join(folder, "copia.db")
    shutil.copy(path, copy)
    db = sqlite3.connect(copy)
    db.text_factory = lambda b: b.decode("cp1252")
    return db


def owners(db):
    for day, sha, component, shop, machine in db.execute(
            "SELECT day, sha256, component, shop, machine FROM day_owner ORDER BY 4, 5, 3, 1"):
        print(day_text(day), sha, component, shop, machine)
    for day, key, status, records in db.execute(
            "SELECT day, network_key, status, records FROM owned_count ORDER BY 1, 2, 3"):
        print("owned", day_text(day), key, status, records)


def resumo_figures(text):
    """The figures of resumo's console text that the catalogue keeps."""
    figures = {}
    def number(pattern):
        found = re.search(pattern, text, re.M)
        return int(found.group(1)) if found else None
    figures["files"] = number(r"^  Arquivos coletados: (\d+)")
    figures["omitted"] = number(r"^  Deixados de fora: (\d+)")
    figures["masked_numbers"] = number(r"^  Números de cartão mascarados: (\d+)")
    figures["records"] = number(r"^  Registros lidos: (\d+)")
    figures["counted"] = number(r"^  No período: (\d+)")
    figures["outside_period"] = number(r"^  No período: \d+; fora do período: (\d+)")
    figures["undated"] = number(r"sem data: (\d+)")
    figures["failed"] = number(r"^    desfeita ou falha: (\d+)")
    figures["pending"] = number(r"^    pendente: (\d+)")
    for column, name in (("crypto", "criptografia"), ("write", "escrita"), ("read", "leitura")):
        for kind, label in (("grade", "Nota de"), ("count", "Operações de")):
            value = number(r"^  %s %s: (\d+)" % (label, name))
            if value is not None:
                figures["%s_%s" % (kind, column)] = value
    found = re.search(r"^  Período: (.*)$", text, re.M)
    figures["period_text"] = found.group(1) if found else None
    found = re.search(r"^  Versão do kit: (.*)$", text, re.M)
    figures["kit_version"] = found.group(1) if found else None
    found = re.search(r"^  Computador: (.*)$", text, re.M)
    figures["machine"] = found.group(1) if found else None
    found = re.search(r"^Veredito: (.*)$", text, re.M)
    figures["verdict"] = found.group(1) if found else None
    days = {}
    block = re.search(r"^  Por dia:\n((?:    .*\n)*)", text, re.M)
    for line in (block.group(1) if block else "").splitlines():
        day, count = re.match(r"    (\S+): (\d+)", line).groups()
        if int(count):  # a day without records has no row
            days[day] = int(count)
    networks = {}
    block = re.search(r"^  Por rede:\n((?:    .*\n)*)", text, re.M)
    for line in (block.group(1) if block else "").splitlines():
        name, count = re.match(r"    (.*): (\d+)$", line).groups()
        networks[name] = int(count)
    return figures, days, networks


def figures(db, sha, resumo_path):
    with open(resumo_path, encoding="utf-8") as f:
        expected, days, networks = resumo_figures(f.read())
    columns = [c[1] for c in db.execute("PRAGMA table_info(bundle)")]
    row = db.execute("SELECT * FROM bundle WHERE sha256 = ?", (sha,)).fetchone()
    if row is None:
        print("FAILED: the bundle %s is in the catalogue" % sha)
        return
    stored = dict(zip(columns, row))
    for name, value in expected.items():
        verdict = "ok" if stored[name] == value else "FAILED"
        print("%s: %s: stored %r, resumo %r" % (verdict, name, stored[name], value))
    stored_days = {day_text(day): records for day, records in db.execute(
        "SELECT day, sum(records) FROM day_count WHERE sha256 = ? GROUP BY day", (sha,))}
    print("%s: records per day %r, resumo %r" % (
        "ok" if stored_days == days else "FAILED", stored_days, days))
    stored_networks = {name: records for name, records in db.execute(
        "SELECT network, sum(records) FROM day_count WHERE sha256 = ? GROUP BY network", (sha,))}
    print("%s: records per network %r, resumo %r" % (
        "ok" if stored_networks == networks else "FAILED", stored_networks, networks))
    transactions = db.execute("SELECT count(*) FROM record WHERE sha256 = ?", (sha,)).fetchone()[0]
    print("%s: one row per counted record: %d, resumo %r" % (
        "ok" if transactions == expected["counted"] else "FAILED", transactions,
        expected["counted"]))


def row(db, sha):
    columns = [c[1] for c in db.execute("PRAGMA table_info(bundle)")]
    values = db.execute("SELECT * FROM bundle WHERE sha256 = ?", (sha,)).fetchone() or ()
    for name, value in zip(columns, values):
        print("%s=%s" % (name, value))
    for table in ("bundle_flag", "bundle_figure", "bundle_omission", "day_count", "log_day",
                  "record", "coverage"):
        count = db.execute("SELECT count(*) FROM %s WHERE sha256 = ?" % table, (sha,)).fetchone()
        print("%s rows=%d" % (table, count[0]))
    for text, in db.execute("SELECT text FROM bundle_flag WHERE sha256 = ?", (sha,)):
        print("flag=" + text)


def whole(db):
    # Debian's SQLite 3.40 reports "NULL value in <table>.<column>" of a NOT NULL
    # column after a WITHOUT ROWID table's key even where none is NULL (a table
    # it made itself included): such a line counts only when a NULL is there.
    problems = []
    for line, in db.execute("PRAGMA integrity_check"):
        found = re.match(r"NULL value in (\w+)\.(\w+)$", line)
        if found and not db.execute("SELECT count(*) FROM %s WHERE %s IS NULL"
                                    % found.groups()).fetchone()[0]:
            continue
        if line != "ok":
            problems.append(line)
    tables = db.execute("SELECT count(*) FROM sqlite_master WHERE name = 'bundle'").fetchone()[0]
    print("ok" if not problems and tables == 1 else "not whole: %s" % problems[:5])


def main():
    command, path = sys.argv[1], sys.argv[2]
    db = opened(path)
    if command == "owners":
        owners(db)
    elif command == "figures":
        figures(db, sys.argv[3], sys.argv[4])
    elif command == "row":
        row(db, sys.argv[3])
    elif command == "whole":
        whole(db)
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
