#!/usr/bin/env python3
"""Times two commands as whole processes, in turn (A B A B ...), and prints min/median/max of wall
time, CPU time (user + system of the finished child) and peak memory, plus the pairwise A/B ratios.
Each command runs under /usr/bin/time, which reports the command's own peak resident memory (the
rusage of a child spawned straight from Python would count Python's image before the exec).

    medir-processos.py [-n RUNS] [--warmup N] [--linha NOME] 'COMMAND A' 'COMMAND B'

With --linha, one Markdown table row instead: NOME, the medians of A and B (wall ms, CPU ms, peak
MiB) and the medians of the pairwise A/B ratios (bench/comparar.sh puts the rows in one table).
"""
import argparse
import os
import shlex
import statistics
import sys
import time


def rodar(comando):
    nulo = os.open(os.devnull, os.O_RDWR)
    leitura, escrita = os.pipe()
    os.set_inheritable(escrita, True)
    argv = ["/usr/bin/time", "-f", "%M", "-o", f"/dev/fd/{escrita}"] + comando
    inicio = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                          file_actions=[(os.POSIX_SPAWN_DUP2, nulo, 0), (os.POSIX_SPAWN_DUP2, nulo, 1),
                                        (os.POSIX_SPAWN_DUP2, nulo, 2)])
    _, status, uso = os.wait4(pid, 0)
    parede = time.perf_counter() - inicio
    os.close(nulo)
    os.close(escrita)
    with os.fdopen(leitura) as f:
        pico_kib = int(f.read().split()[-1])
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"falhou ({os.waitstatus_to_exitcode(status)}): {shlex.join(comando)}")
    # /usr/bin/time waited for the command, so its rusage holds the command's CPU time.
    return parede, uso.ru_utime + uso.ru_stime, pico_kib / 1024.0


def linha(nome, valores, formato):
    v = sorted(valores)
    print(f"{nome:<14}" + "".join(f"{formato.format(x):>12}" for x in (v[0], statistics.median(v), v[-1])))


def linha_tabela(nome, ra, rb):
    med = statistics.median
    campos = [nome]
    for i in range(3):
        a, b = med([x[i] for x in ra]), med([y[i] for y in rb])
        escala = 1 if i == 2 else 1000
        razoes = [x[i] / y[i] for x, y in zip(ra, rb) if y[i] > 0]
        campos += [f"{a * escala:.1f}", f"{b * escala:.1f}", f"**{med(razoes):.2f}**" if razoes else "-"]
    return "| " + " | ".join(campos) + " |"


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("-n", type=int, default=30, help="counted runs of each command")
    p.add_argument("--warmup", type=int, default=3)
    p.add_argument("--linha", metavar="NOME", help="print one Markdown table row named NOME")
    p.add_argument("a")
    p.add_argument("b")
    o = p.parse_args()
    a, b = shlex.split(o.a), shlex.split(o.b)
    for _ in range(o.warmup):
        rodar(a)
        rodar(b)
    ra, rb = [], []
    for _ in range(o.n):
        ra.append(rodar(a))
        rb.append(rodar(b))
    if o.linha:
        print(linha_tabela(o.linha, ra, rb), flush=True)
        return
    print(f"A = {o.a}\nB = {o.b}\n{o.n} runs each, in turn, after {o.warmup} warm-up runs each")
    print(f"{'':<14}{'min':>12}{'median':>12}{'max':>12}")
    for nome, r in (("A", ra), ("B", rb)):
        linha(f"{nome} wall ms", [x[0] * 1000 for x in r], "{:.1f}")
        linha(f"{nome} cpu ms", [x[1] * 1000 for x in r], "{:.1f}")
        linha(f"{nome} peak MiB", [x[2] for x in r], "{:.1f}")
    linha("A/B wall", [x[0] / y[0] for x, y in zip(ra, rb)], "{:.3f}")
    linha("A/B cpu", [x[1] / y[1] for x, y in zip(ra, rb) if y[1] > 0], "{:.3f}")
    linha("A/B peak", [x[2] / y[2] for x, y in zip(ra, rb)], "{:.3f}")


if __name__ == "__main__":
    main()
