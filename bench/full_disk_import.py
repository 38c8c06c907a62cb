#!/usr/bin/env python3
"""A voucher import onto a file system that fills up in the middle of it.

For each run: a small tmpfs is mounted, a shop is made on it (goods, partners, modes), the file
system is filled until FREE bytes remain, and `kestrel-admin import vouchers` runs over the
workload's first LINES lines. The run's "posted" count is compared with the journal lines the
database holds afterwards, and `kestrel-admin check --full` must pass.

    sudo bench/full_disk_import.py --admin build/tools/kestrel-admin/kestrel-admin \\
        [--runs 14] [--lines 3000] [--generator ../shared/bench/gen_workload.py]

Needs to mount (root). Prints one line per run and a summary.
"""
import argparse
import csv
import os
import re
import sqlite3
import subprocess
import sys
import tempfile


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("--admin", required=True)
    p.add_argument("--runs", type=int, default=14)
    p.add_argument("--lines", type=int, default=3000)
    p.add_argument("--size-mb", type=int, default=20)
    p.add_argument("--generator",
                   default=os.path.join(here, "..", "..", "shared", "bench", "gen_workload.py"))
    a = p.parse_args()

    work = tempfile.mkdtemp(prefix="kestrel-full-")
    data = os.path.join(work, "workload")
    subprocess.run([sys.executable, a.generator, "--scale", "0.1", "--out", data], check=True,
                   capture_output=True)
    vouchers = os.path.join(work, "vouchers.csv")
    modes = os.path.join(work, "modes.csv")
    with open(os.path.join(data, "vouchers.csv"), encoding="utf-8") as f:
        rows = list(csv.reader(f))
    with open(vouchers, "w", encoding="utf-8", newline="") as f:
        csv.writer(f).writerows(rows[: a.lines + 1])
    with open(modes, "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f)
        w.writerow(["direction", "name"])
        for d, m in sorted({(r[0], r[3]) for r in rows[1:]}):
            w.writerow([d, m])

    mount = os.path.join(work, "disk")
    os.mkdir(mount)
    total_claimed = total_present = wrong = 0
    for r in range(a.runs):
        if run(["mount", "-t", "tmpfs", "-o", f"size={a.size_mb}m", "tmpfs", mount]).returncode:
            sys.exit("cannot mount a tmpfs here (root needed)")
        try:
            db = os.path.join(mount, "shop.mdb")
            for cmd in (["init", db], ["import", "goods", os.path.join(data, "goods.csv"), "--db", db],
                        ["import", "partners", os.path.join(data, "partners.csv"), "--db", db],
                        ["import", "modes", modes, "--db", db]):
                run([a.admin] + cmd)
            # Leave a different few hundred KB free in each run.
            free = 100_000 + r * 40_000
            st = os.statvfs(mount)
            fill = st.f_bavail * st.f_frsize - free
            with open(os.path.join(mount, "filler"), "wb") as f:
                f.write(b"\0" * max(0, fill))
            out = run([a.admin, "import", "vouchers", vouchers, "--db", db])
            m = re.search(r"posted: (\d+)", out.stdout)
            claimed = int(m.group(1)) if m else -1
            con = sqlite3.connect(db)
            tables = [t for (t,) in con.execute(
                "SELECT name FROM sqlite_master WHERE type='table' AND "
                "(name LIKE 'input%' OR name LIKE 'output%')")]
            present = sum(con.execute(f'SELECT count(*) FROM "{t}"').fetchone()[0] for t in tables)
            con.close()
            os.remove(os.path.join(mount, "filler"))
            check = run([a.admin, "check", "--db", db, "--full"])
            ok = claimed == present and check.returncode == 0
            wrong += 0 if ok else 1
            total_claimed += claimed
            total_present += present
            print(f"run {r + 1}: {free // 1000} KB free: posted {claimed}, present {present}, "
                  f"check {'ok' if check.returncode == 0 else 'FAILED'}"
                  f"{'' if ok else '  <-- wrong'}")
        finally:
            run(["umount", mount])
    print(f"{a.runs} runs, {wrong} wrong; claimed {total_claimed}, present {total_present}")


if __name__ == "__main__":
    main()
