#!/usr/bin/env python3
"""Checks that every folder includes only from its own library and the layers below it.

Each top folder is one library (dfe/status/ belongs to dfe/), and every library exports the source
root, so nothing in the compiler stops a lower layer from including a higher one; this does. Test
suites share helpers only through tests/support/ (the quorel_testsupport libraries): a suite includes
its own folder and tests/support/, never another suite's helpers, tests/support/ includes no suite,
and no test file defines a class or function of a name tests/support/ defines (a second temporary
folder or port helper with another API); benchmarks and fuzz targets take test helpers from
tests/support/ only.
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
    "historico": {"xml", "security", "status", "resources", "dfe", "verificacao"},
    "retencao": {"xml"},
    "app": {"xml", "security", "status", "resources", "dfe", "verificacao", "historico"},
    "cli": {"xml", "security", "status", "resources", "dfe", "verificacao", "historico"},
    "tools": {"xml", "security"},
}
# Tests, benchmarks and fuzz targets may use every layer.
LIVRES = {"tests", "bench", "fuzz"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/')
# An include of a test helper: tests/<folder>/...
INCLUDE_TESTE = re.compile(r'^\s*#\s*include\s+"tests/([A-Za-z_]+)/')


# What a test helper header defines at namespace level (never indented in this tree): a class or
# struct, or a function.
DEFINE_CLASSE = re.compile(r"^(?:class|struct)\s+(\w+)\b(?!.*;\s*$)")
DEFINE_FUNCAO = re.compile(
    r"^(?:inline\s+|static\s+|constexpr\s+)*(?!return\b)[A-Za-z_][\w:<>,*&]*(?:\s+[\w:<>,*&]+)*[\s*&]+(\w+)\s*\("
)


def NomesDefinidos(texto: str, so_definicoes: bool) -> dict:
    """Names defined at namespace level, with their line; only bodies (not declarations) if asked."""
    nomes = {}
    for n, linha in enumerate(texto.splitlines(), 1):
        m = DEFINE_CLASSE.match(linha) or DEFINE_FUNCAO.match(linha)
        if not m or (so_definicoes and linha.rstrip().endswith(";")):
            continue
        nomes.setdefault(m.group(1), n)
    return nomes


def SuitesPermitidas(relativo: pathlib.PurePath) -> set:
    """The tests/ folders a file of tests, bench or fuzz may include from."""
    if relativo.parts[0] == "tests" and len(relativo.parts) > 2:
        return {relativo.parts[1], "support"}
    return {"support"}


def main() -> int:
    raiz = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    conhecidas = set(ABAIXO) | LIVRES
    erros = []
    suporte = set()
    for cabecalho in sorted((raiz / "tests" / "support").glob("*.h")):
        suporte |= set(NomesDefinidos(cabecalho.read_text(encoding="utf-8", errors="replace"), False))
    for arquivo in sorted(raiz.rglob("*")):
        if arquivo.suffix not in {".h", ".hpp", ".cpp", ".cc"} or not arquivo.is_file():
            continue
        relativo = arquivo.relative_to(raiz)
        pasta = relativo.parts[0]
        if pasta in LIVRES:
            if relativo.parts[:2] != ("tests", "support"):
                texto = arquivo.read_text(encoding="utf-8", errors="replace")
                for nome, n in NomesDefinidos(texto, True).items():
                    if nome in suporte:
                        erros.append(f"{relativo}:{n}: {nome} já é definido em tests/support/: use o de lá")
            permitidas = SuitesPermitidas(relativo)
            for n, linha in enumerate(arquivo.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                m = INCLUDE_TESTE.match(linha)
                if m and m.group(1) not in permitidas:
                    dono = "/".join(relativo.parts[:2]) if pasta == "tests" else pasta
                    erros.append(f"{relativo}:{n}: {dono}/ não pode incluir tests/{m.group(1)}/ ({linha.strip()})")
            continue
        if pasta not in ABAIXO:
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
