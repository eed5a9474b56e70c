#!/usr/bin/env python3
"""Checks the Prometheus configuration and alert rules shown in docs/monitoramento.md with promtool.

Usage: verificar-monitoramento.py DOC. Each YAML block that starts with a "# /etc/prometheus/NAME" comment
is written to a temporary folder under NAME (the config's rule_files pointed there), then
`promtool check config` checks the configuration and, through it, the rules. Exit 0 when promtool accepts
them, 1 otherwise.
"""
import pathlib
import re
import subprocess
import sys
import tempfile


def main() -> int:
    texto = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8")
    blocos = {}
    for bloco in re.findall(r"```yaml\n(.*?)```", texto, re.S):
        m = re.match(r"# /etc/prometheus/(\S+)\n", bloco)
        if m:
            blocos[m.group(1)] = bloco
    if set(blocos) != {"prometheus.yml", "quorel.rules.yml"}:
        print(f"blocos encontrados: {sorted(blocos)}")
        return 1
    with tempfile.TemporaryDirectory() as pasta:
        p = pathlib.Path(pasta)
        (p / "quorel.rules.yml").write_text(blocos["quorel.rules.yml"], encoding="utf-8")
        config = blocos["prometheus.yml"].replace("/etc/prometheus/", f"{pasta}/")
        (p / "prometheus.yml").write_text(config, encoding="utf-8")
        r = subprocess.run(["promtool", "check", "config", str(p / "prometheus.yml")], capture_output=True,
                           text=True)
        print(r.stdout + r.stderr)
        if r.returncode != 0 or "2 rules found" not in r.stdout + r.stderr:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
