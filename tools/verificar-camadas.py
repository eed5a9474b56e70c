#!/usr/bin/env python3
"""Checks that every folder includes only from its own library and the layers below it.

Each top folder is one library (dfe/status/ belongs to dfe/), and every library exports the source
root, so nothing in the compiler stops a lower layer from including a higher one; this does.
Usage: verificar-camadas.py [SOURCE_ROOT]. Exit 0 when every include follows the map, 1 otherwise,
printing one line per offending include.
"""
import pathlib
import re
import sys

# What each folder's code may include, besides itself (the layer map of CONTRIBUTING.md).
ABAIXO = {
    "xml": set(),
    "resources": set(),
    "security": {"xml"},
    "assinatura": {"xml", "security"},
    "status": {"xml"},
    "dfe": {"xml", "security", "status", "resources"},
    "verificacao": {"xml", "security", "status", "resources", "dfe"},
    "app": {"xml", "security", "status", "resources", "dfe", "verificacao"},
    "cli": {"xml", "security", "status", "resources", "dfe", "verificacao"},
    "tools": {"xml", "security"},
}
# Tests, benchmarks and fuzz targets may use every layer; tests/support may not use a suite's helpers.
LIVRES = {"tests", "bench", "fuzz"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/')


def main() -> int:
    raiz = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    conhecidas = set(ABAIXO) | LIVRES
    erros = []
    for arquivo in sorted(raiz.rglob("*")):
        if arquivo.suffix not in {".h", ".hpp", ".cpp", ".cc"} or not arquivo.is_file():
            continue
        relativo = arquivo.relative_to(raiz)
        pasta = relativo.parts[0]
        if pasta in LIVRES or pasta not in ABAIXO:
            continue
        permitidas = ABAIXO[pasta] | {pasta}
        for n, linha in enumerate(arquivo.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(linha)
            if m and m.group(1) in conhecidas and m.group(1) not in permitidas:
                erros.append(f"{relativo}:{n}: {pasta}/ não pode incluir {m.group(1)}/ ({linha.strip()})")
    for e in erros:
        print(e)
    return 1 if erros else 0


if __name__ == "__main__":
    sys.exit(main())
