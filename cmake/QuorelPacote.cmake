# `cpack -G DEB` in the build folder makes quorel_<version>_<arch>.deb from the install rules
# (scripts/pacote.sh builds it). Depends comes from dpkg-shlibdeps over the installed programs; the demo's
# test PKI needs the openssl, softhsm2-util and pkcs11-tool commands, and A3 tokens the p11-kit proxy, so
# those are recommended: apt installs them by default, a server may leave them out.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Equipe Quorel")
set(CPACK_PACKAGE_CONTACT "${QUOREL_MANTENEDOR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "verifica se é possível emitir NF-e, CT-e, NFC-e e MDF-e / checks SEFAZ status")
set(CPACK_PACKAGE_DESCRIPTION
    "O Quorel responde, numa janela (quorel) ou num comando (quorel-status), se dá
para emitir documentos fiscais eletrônicos agora: testa a internet, confere o
certificado ICP-Brasil (arquivo A1 ou token A3) e consulta o serviço de status
da SEFAZ de NF-e, CT-e, NFC-e e MDF-e de uma UF ou das 27, gravando cada pedido
e cada resposta em XML.

Quorel answers, from one window (quorel) or one command (quorel-status),
whether Brazilian electronic fiscal documents can be issued right now: it
probes the internet, checks the ICP-Brasil certificate (A1 file or A3 token)
and asks the SEFAZ status service of NF-e, CT-e, NFC-e and MDF-e for one state
or all 27, keeping every request and reply as XML.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUOREL_MANTENEDOR}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time, so the shared-library scan cannot see them: libp11 for A3 tokens (a
# dependency), librsvg for the history's PNG charts (the SVG ones need nothing).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libp11-3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "openssl, softhsm2, opensc, p11-kit-modules, librsvg2-2")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
