#!/usr/bin/env python3
"""Checks that a program does not load the given shared libraries, directly or through another one.

The status road (quorel-status) must not load the signing stack: each library loaded is start-up
time of every call. Usage: verificar-ligacao.py PROGRAM LIBRARY... (names as the loader lists them,
prefix match: "libxml2" matches libxml2.so.2). Exit 0 when none is loaded, 1 otherwise, printing one
line per offending library; 2 when the loader cannot list the program's libraries.
"""
import subprocess
import sys


def main() -> int:
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    programa, proibidas = sys.argv[1], sys.argv[2:]
    # ldd asks the dynamic loader for the whole closure of DT_NEEDED without running the program.
    r = subprocess.run(["ldd", programa], capture_output=True, text=True, check=False)
    if r.returncode != 0:
        print(f"ldd {programa} falhou: {r.stderr.strip()}", file=sys.stderr)
        return 2
    carregadas = [linha.split()[0] for linha in r.stdout.splitlines() if linha.split()]
    erros = [f"{programa} carrega {c}" for c in carregadas if any(c.startswith(p) for p in proibidas)]
    for e in erros:
        print(e)
    return 1 if erros else 0


if __name__ == "__main__":
    sys.exit(main())
