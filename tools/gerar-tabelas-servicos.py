#!/usr/bin/env python3
"""Writes the service address tables compiled into Quorel (resources/Zelt*Servicos.ini).

Input: tools/dados/endpoints*.csv (status-service URL per family, authoriser, environment and version, with
where the row comes from, the date it was last confirmed and how that authoriser is asked) and
tools/dados/uf-authorizers*.csv (which authoriser answers each UF, per family and environment).

Each table has one section per model, place and environment ("NFe_MA_P"). A UF answered by its own
treasury gets the status keys ("NfeStatusServico_4.00"); any other UF gets "Usar" naming the section of its
authoriser. Only the status service is written: it is the one whose addresses come from a checked source.
Beside each status key, "Fonte.<key>" says where its URL comes from and "Confirmado.<key>" (AAAA-MM-DD) when
a source last showed it answering; no date means never confirmed. Where an authoriser is asked otherwise than
its service's WSDL says, the keys of dfe/ProtocoloStatus.h say how ("Operacao.<key>", "Acao.<key>", ...). The
lookup of a service reads only keys that begin with its own name, so these keys change nothing for it, and a
services file without them still works.

CSV columns: family, model, authorizer, environment, service, version, url, source (required, no comma),
confirmed (AAAA-MM-DD or empty); optional, empty for the WSDL's form: namespace, operation, action (operacao
or namespace), body, header (nenhum, vazio or the header element), cuf (sim or nao). Other columns are
ignored.

  gerar-tabelas-servicos.py                 rewrite the tables in resources/
  gerar-tabelas-servicos.py --saida DIR     write them into DIR
  gerar-tabelas-servicos.py --verificar DIR generate into a temporary folder and compare with DIR
"""

import argparse
import csv
import datetime
import difflib
import pathlib
import sys
import tempfile
from collections import defaultdict
from urllib.parse import urlsplit

AQUI = pathlib.Path(__file__).resolve().parent

# The UF code table's order, in which the sections are listed.
UFS = ("AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO").split()
AMBIENTES = ("P", "H")

# Layout versions in use today, per family of the endpoint list.
VERSOES = {
    "NFe": ("3.10", "4.00"),
    "NFCe": ("3.10", "4.00"),
    "CTe": ("3.00", "4.00"),
    "MDFe": ("1.00", "3.00"),
    "NFCom": ("1.00",),
    "NF3e": ("1.00",),
    "BPe": ("1.00",),
    "DCe": ("1.00",),
}

# Authorisers whose section carries another name: SVSP runs on the SP treasury's CT-e endpoints; DC-e has
# one national environment.
APELIDOS = {("CTe", "SVSP"): "SP", ("DCe", "DCe-Nacional"): "AN"}


class Modelo:
    """One model's block of sections inside a table."""

    def __init__(self, nome, familia, compartilhados, comentario=None, redireciona_para=None):
        self.nome = nome  # section prefix ("NFe", "CTeOS")
        self.familia = familia  # family in the CSVs
        self.compartilhados = compartilhados  # shared and contingency sections after the UFs
        self.comentario = comentario
        self.redireciona_para = redireciona_para  # CT-e OS answers through the CT-e sections


TABELAS = {
    "ZeltNFeServicos.ini": [
        Modelo("NFe", "NFe", ["SVAN", "SVRS", "SVC-AN", "SVC-RS", "AN"], comentario="ENDERECOS DA NFe"),
        Modelo("NFCe", "NFCe", ["SVAN", "SVRS"], comentario="ENDERECOS DA NFCe"),
    ],
    "ZeltCTeServicos.ini": [
        Modelo("CTe", "CTe", ["SVRS", "SVC-RS", "SVC-SP", "AN"]),
        Modelo("CTeOS", "CTe", ["SVRS", "SVC-RS", "SVC-SP"], redireciona_para="CTe"),
    ],
    "ZeltMDFeServicos.ini": [
        Modelo("MDFe", "MDFe", ["SVRS"]),
    ],
    "ZeltNFComServicos.ini": [Modelo("NFCom", "NFCom", ["SVRS"])],
    "ZeltNF3eServicos.ini": [Modelo("NF3e", "NF3e", ["SVRS"])],
    "ZeltBPeServicos.ini": [Modelo("BPe", "BPe", ["SVRS"])],
    "ZeltDCeServicos.ini": [Modelo("DCe", "DCe", ["AN"])],
}

# How an authoriser is asked, where it differs from its service's WSDL: CSV column -> key prefix, and the
# values a column takes (None: a name, the namespace a URI).
PROTOCOLO = {
    "namespace": ("Namespace", None),
    "operation": ("Operacao", None),
    "action": ("Acao", ("operacao", "namespace")),
    "body": ("Corpo", None),
    "header": ("Cabecalho", None),
    "cuf": ("cUF", ("sim", "nao")),
}


class ErroDados(Exception):
    pass


def ler_csv(caminho):
    with open(caminho, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


class Endereco:
    """One status URL of the list, with where it comes from, when it was last confirmed and how it is asked."""

    def __init__(self, url, fonte, confirmado, protocolo):
        self.url = url
        self.fonte = fonte
        self.confirmado = confirmado
        self.protocolo = protocolo  # [(key prefix, value)] where it differs from the WSDL


def protocolo_da_linha(linha):
    """[(key prefix, value)] of the protocol columns a CSV row fills, checked."""
    pares = []
    for coluna, (prefixo, aceitos) in PROTOCOLO.items():
        valor = (linha.get(coluna) or "").strip()
        if not valor:
            continue
        if aceitos is not None:
            if valor not in aceitos:
                raise ErroDados(f"{coluna}={valor!r}: use {' ou '.join(aceitos)}")
        elif coluna == "namespace":
            if not valor.isascii() or any(c in valor for c in " \"'<>&;=,"):
                raise ErroDados(f"namespace com caractere proibido: {valor!r}")
        elif not (valor.isascii() and (valor[0].isalpha() or valor[0] == "_")
                  and all(c.isalnum() or c in "_-." for c in valor)):
            raise ErroDados(f"{coluna}={valor!r}: não é um nome XML")
        pares.append((prefixo, valor))
    return pares


def origem_da_linha(linha):
    """(source, confirmed) of a CSV row, checked: the tables are 7-bit text and a date is a real one."""
    if "source" not in linha or "confirmed" not in linha:
        raise ErroDados(f"faltam as colunas source e confirmed: {linha}")
    fonte = (linha["source"] or "").strip()
    confirmado = (linha["confirmed"] or "").strip()
    if not fonte:
        raise ErroDados(f"linha sem fonte: {linha}")
    if not fonte.isascii() or any(c in fonte for c in ",;=\r\n"):
        raise ErroDados(f"fonte com caractere proibido: {fonte!r}")
    if confirmado:
        try:
            if datetime.date.fromisoformat(confirmado).isoformat() != confirmado:
                raise ValueError
        except ValueError:
            raise ErroDados(f"data de confirmação fora de AAAA-MM-DD: {confirmado!r}") from None
    return fonte, confirmado


def carregar_enderecos(caminhos):
    """{(family, place, env): {service_version_key: Endereco}} with one URL per key.

    When the lists give several URLs for one key, the one on the host of the authoriser's newest
    version wins (the older host is the one being retired); otherwise the first listed. Rows repeating
    a URL keep the first row's source, or the latest confirmation when they differ in that."""
    candidatos = defaultdict(lambda: defaultdict(dict))
    for caminho in caminhos:
        for linha in ler_csv(caminho):
            familia, local = linha["family"], linha["authorizer"]
            local = APELIDOS.get((familia, local), local)
            versao = linha["version"]
            if versao not in VERSOES.get(familia, ()):
                continue
            chave = f'{linha["service"]}_{versao}'
            url = linha["url"].strip()
            if not url:
                raise ErroDados(f"URL vazia: {linha}")
            fonte, confirmado = origem_da_linha(linha)
            por_url = candidatos[(familia, local, linha["environment"])][chave]
            anterior = por_url.get(url)
            if anterior is None or confirmado > anterior.confirmado:
                por_url[url] = Endereco(url, fonte, confirmado, protocolo_da_linha(linha))

    enderecos = {}
    for lugar, chaves in candidatos.items():
        mais_nova = max(chaves, key=lambda c: float(c.rsplit("_", 1)[1]))
        host_atual = urlsplit(next(iter(chaves[mais_nova]))).hostname
        escolhidas = {}
        for chave, por_url in chaves.items():
            urls = list(por_url)
            mesmas = [u for u in urls if urlsplit(u).hostname == host_atual]
            escolhidas[chave] = por_url[(mesmas or urls)[0]]
        enderecos[lugar] = dict(sorted(escolhidas.items(), key=lambda kv: float(kv[0].rsplit("_", 1)[1])))
    return enderecos


def pares_de_status(enderecos):
    """The keys of a section holding status URLs: each URL followed by its source and date."""
    pares = []
    for chave, e in enderecos.items():
        pares.append((chave, e.url))
        pares.append((f"Fonte.{chave}", e.fonte))
        if e.confirmado:
            pares.append((f"Confirmado.{chave}", e.confirmado))
        pares.extend((f"{prefixo}.{chave}", valor) for prefixo, valor in e.protocolo)
    return pares


def carregar_autorizadores(caminhos):
    """{(family, uf, env): authoriser}"""
    autorizadores = {}
    for linha in (l for caminho in caminhos for l in ler_csv(caminho)):
        for amb, coluna in (("P", "authorizer_production"), ("H", "authorizer_homologation")):
            familia = linha["family"]
            autorizador = linha[coluna].strip()
            autorizadores[(familia, linha["uf"], amb)] = APELIDOS.get((familia, autorizador), autorizador)
    return autorizadores


def secoes_do_modelo(modelo, enderecos, autorizadores):
    """[(section name, [(key, value)])] in table order."""

    def autorizador(uf, amb):
        try:
            return autorizadores[(modelo.familia, uf, amb)]
        except KeyError:
            raise ErroDados(f"{modelo.familia} {uf} {amb}: sem autorizador") from None

    def secao_que_responde(local, amb):
        # The section holding the status keys for this place (its own, or its authoriser's).
        alvo = local if local not in UFS else autorizador(local, amb)
        if not enderecos.get((modelo.familia, alvo, amb)):
            raise ErroDados(f"{modelo.familia} {local} {amb}: {alvo} sem endereço de status")
        return f"{modelo.redireciona_para or modelo.nome}_{alvo}_{amb}"

    secoes = []
    for local in [*UFS, *modelo.compartilhados]:
        for amb in AMBIENTES:
            nome = f"{modelo.nome}_{local}_{amb}"
            if modelo.redireciona_para:
                # Redirection is followed once only, so point straight at the section that answers.
                secoes.append((nome, [("Usar", secao_que_responde(local, amb))]))
            elif local in UFS and autorizador(local, amb) != local:
                secoes.append((nome, [("Usar", secao_que_responde(local, amb))]))
            else:
                pares = pares_de_status(enderecos.get((modelo.familia, local, amb), {}))
                if local in UFS and not pares:
                    raise ErroDados(f"{modelo.familia} {local} {amb}: autorizador próprio sem endereço de status")
                secoes.append((nome, pares))
    return secoes


def texto_da_tabela(nome_arquivo, modelos, enderecos, autorizadores):
    linhas = [
        f"; {nome_arquivo}: gerado por tools/gerar-tabelas-servicos.py a partir de tools/dados/*.csv.",
        "; Nao edite: altere os CSVs e gere de novo.",
        "; Fonte.<chave>: de onde vem o endereco; Confirmado.<chave>: quando uma fonte o viu responder (AAAA-MM-DD).",
    ]
    nomes = set()
    for modelo in modelos:
        if modelo.comentario:
            linhas.append(f"; {modelo.comentario}")
        for nome, pares in secoes_do_modelo(modelo, enderecos, autorizadores):
            nomes.add(nome)
            linhas.append(f"[{nome}]")
            linhas.extend(f"{k}={v}" for k, v in pares)
            linhas.append("")
    # Every redirection must land on a section of the same table.
    texto = "\r\n".join(linhas) + "\r\n"
    for linha in linhas:
        if linha.startswith("Usar=") and linha[5:] not in nomes:
            raise ErroDados(f"{nome_arquivo}: Usar={linha[5:]} sem seção")
    texto.encode("ascii")  # the tables are 7-bit text
    return texto


def gerar(pasta_dados, pasta_saida):
    listas = sorted(pasta_dados.glob("endpoints*.csv"))
    if not listas:
        raise ErroDados(f"nenhuma lista endpoints*.csv em {pasta_dados}")
    enderecos = carregar_enderecos(listas)
    autorizadores = carregar_autorizadores(sorted(pasta_dados.glob("uf-authorizers*.csv")))
    # All tables are built before any is written, so bad data leaves the old ones untouched.
    textos = {nome: texto_da_tabela(nome, modelos, enderecos, autorizadores) for nome, modelos in TABELAS.items()}
    pasta_saida.mkdir(parents=True, exist_ok=True)
    for nome, texto in textos.items():
        (pasta_saida / nome).write_bytes(texto.encode("ascii"))


def verificar(pasta_dados, pasta_comparada):
    with tempfile.TemporaryDirectory() as tmp:
        gerar(pasta_dados, pathlib.Path(tmp))
        diferentes = []
        for nome in TABELAS:
            novo = (pathlib.Path(tmp) / nome).read_bytes()
            atual_arq = pasta_comparada / nome
            atual = atual_arq.read_bytes() if atual_arq.exists() else b""
            if novo != atual:
                diferentes.append(nome)
                sys.stdout.writelines(
                    difflib.unified_diff(
                        atual.decode("ascii", "replace").splitlines(True),
                        novo.decode("ascii").splitlines(True),
                        str(atual_arq),
                        f"gerado/{nome}",
                    )
                )
    if diferentes:
        print(f"desatualizadas: {', '.join(diferentes)}; rode tools/gerar-tabelas-servicos.py", file=sys.stderr)
        return 1
    return 0


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--dados", type=pathlib.Path, default=AQUI / "dados")
    grupo = p.add_mutually_exclusive_group()
    grupo.add_argument("--saida", type=pathlib.Path, default=AQUI.parent / "resources")
    grupo.add_argument("--verificar", type=pathlib.Path)
    args = p.parse_args()
    try:
        if args.verificar:
            return verificar(args.dados, args.verificar)
        gerar(args.dados, args.saida)
    except (ErroDados, OSError, KeyError, ValueError) as e:
        print(f"gerar-tabelas-servicos: {e}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
