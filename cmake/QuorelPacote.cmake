# `cpack -G DEB` in the build folder makes one package per install component (scripts/pacote.sh builds them):
#   quorel-status  the command line, its history, metrics, man page, completions and the monitor's systemd
#                  units and configuration; no Qt, so a headless monitor installs only what it runs;
#   quorel         the window, on top of quorel-status;
#   quorel-demo    the local SEFAZ simulator and the test PKI script that `quorel-status --demo` runs.
# Depends comes from dpkg-shlibdeps over each package's programs, plus what is opened at run time: libp11 for
# A3 tokens. The demo's test PKI needs the openssl, softhsm2-util and pkcs11-tool commands, A3 tokens the
# p11-kit proxy, PNG charts librsvg, completion bash-completion: recommended, so apt installs them by default
# and a server may leave them out.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Equipe Quorel")
set(CPACK_PACKAGE_CONTACT "${QUOREL_MANTENEDOR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${QUOREL_COMPONENTES})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUOREL_MANTENEDOR}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(versao_exata "(= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_STATUS_PACKAGE_NAME quorel-status)
set(CPACK_DEBIAN_STATUS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_STATUS_PACKAGE_DEPENDS "libp11-3")
set(CPACK_DEBIAN_STATUS_PACKAGE_RECOMMENDS "bash-completion, p11-kit-modules, librsvg2-2, tzdata")
set(CPACK_DEBIAN_STATUS_PACKAGE_SUGGESTS "quorel-demo")
set(CPACK_DEBIAN_STATUS_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/deb/postinst ${PROJECT_SOURCE_DIR}/packaging/deb/conffiles)
set(CPACK_COMPONENT_STATUS_DESCRIPTION
    "verifica se é possível emitir NF-e, CT-e, NFC-e e MDF-e (linha de comando)
O quorel-status responde, num comando, se dá para emitir documentos fiscais
eletrônicos agora: testa a internet, confere o certificado ICP-Brasil (arquivo
A1 ou token A3) e consulta o serviço de status da SEFAZ de NF-e, CT-e, NFC-e e
MDF-e de uma UF ou das 27, gravando cada pedido e cada resposta em XML, o
histórico e as métricas (Prometheus). Traz o monitor como serviço do systemd
(quorel-monitor.service), sem interface gráfica.

quorel-status answers whether Brazilian electronic fiscal documents can be
issued right now, and runs as a headless systemd monitor of the SEFAZ status
services.")

set(CPACK_DEBIAN_JANELA_PACKAGE_NAME quorel)
set(CPACK_DEBIAN_JANELA_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_JANELA_PACKAGE_DEPENDS "quorel-status ${versao_exata}")
set(CPACK_COMPONENT_JANELA_DESCRIPTION
    "verifica se é possível emitir NF-e, CT-e, NFC-e e MDF-e (janela)
A janela do Quorel: o status de uma UF, o panorama das 27 UFs e o histórico
das verificações, com o mesmo motor do quorel-status.

The Quorel window: one state's SEFAZ status, the 27-state panorama and the
history of checks.")

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME quorel-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "quorel-status ${versao_exata}")
set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS "openssl, softhsm2, opensc")
set(CPACK_COMPONENT_DEMO_DESCRIPTION
    "demonstração local do Quorel: simulador da SEFAZ e PKI de teste
O simulador dos serviços de status da SEFAZ (HTTPS em 127.0.0.1, exigindo
certificado de cliente) e o script da PKI de teste, para
quorel-status --demo, sem acesso à internet.

A local SEFAZ status simulator and a test PKI for quorel-status --demo.")
include(CPack)
