# What `cmake --install` lays out besides the programs' own rules: the window (when it is built), the desktop
# entry, icon, AppStream metainfo, man pages, shell completion, the monitor's systemd units and configuration,
# and each package's documents. Included after every folder was added, so `if(TARGET quorel)` sees the window.
# Components, one package each (cmake/QuorelPacote.cmake): status (the command line, history, metrics,
# units; no Qt), janela (the window), demo (the SEFAZ simulator and the test PKI script).
include(GNUInstallDirs)

set(QUOREL_ID br.com.quorel.Quorel)
# Day of the release in PROJECT_VERSION: metainfo, man pages and the package's changelog carry it.
set(QUOREL_DATA_VERSAO 2026-12-13)
set(QUOREL_MANTENEDOR "Equipe Quorel <equipe@quorel.com.br>" CACHE STRING "Maintainer of the .deb package")
set(pasta_pacote ${PROJECT_SOURCE_DIR}/packaging)
set(saida_pacote ${PROJECT_BINARY_DIR}/packaging)

# The window, its menu entry, metainfo and manual page go together: an entry whose Exec is missing would be a
# dead menu item.
# The packages, by component.
set(QUOREL_COMPONENTES status demo)
set(QUOREL_PACOTES quorel-status quorel-demo)
if(TARGET quorel)
  list(APPEND QUOREL_COMPONENTES janela)
  list(APPEND QUOREL_PACOTES quorel)
  install(TARGETS quorel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT janela)
  install(FILES ${pasta_pacote}/${QUOREL_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT janela)
  set(QUOREL_INSTALA_JANELA ON)
else()
  set(QUOREL_INSTALA_JANELA OFF)
endif()
configure_file(${pasta_pacote}/${QUOREL_ID}.metainfo.xml.in ${saida_pacote}/${QUOREL_ID}.metainfo.xml @ONLY)
if(QUOREL_INSTALA_JANELA)
  install(FILES ${saida_pacote}/${QUOREL_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT janela)
endif()

# Icon: the drawn SVG, and PNG sizes rendered from it (librsvg2-bin).
install(FILES ${pasta_pacote}/${QUOREL_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT janela)
find_program(QUOREL_RSVG_CONVERT rsvg-convert)
if(QUOREL_RSVG_CONVERT)
  set(icones "")
  foreach(lado 48 128 256)
    set(png ${saida_pacote}/icones/${lado}/${QUOREL_ID}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${saida_pacote}/icones/${lado}
      COMMAND ${QUOREL_RSVG_CONVERT} -w ${lado} -h ${lado} -o ${png} ${pasta_pacote}/${QUOREL_ID}.svg
      DEPENDS ${pasta_pacote}/${QUOREL_ID}.svg
      VERBATIM)
    list(APPEND icones ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${lado}x${lado}/apps COMPONENT janela)
  endforeach()
  add_custom_target(quorel_icones ALL DEPENDS ${icones} COMMENT "PNG icons from the SVG")
else()
  message(WARNING "rsvg-convert not found (scripts/install-deps.sh installs librsvg2-bin): no PNG icons")
endif()

# Manual pages, written in Portuguese as markdown and turned into roff by pandoc; gzip -n keeps the package
# reproducible (no time stamp in the archive).
find_program(QUOREL_PANDOC pandoc)
find_program(QUOREL_GZIP gzip)
set(paginas quorel-status)
if(QUOREL_INSTALA_JANELA)
  list(APPEND paginas quorel)
endif()
if(QUOREL_PANDOC AND QUOREL_GZIP)
  set(manuais "")
  foreach(pagina IN LISTS paginas)
    set(roff ${saida_pacote}/man/${pagina}.1)
    add_custom_command(
      OUTPUT ${roff}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${saida_pacote}/man
      COMMAND ${QUOREL_PANDOC} --standalone --to man --metadata "footer=Quorel ${PROJECT_VERSION}"
              --metadata date=${QUOREL_DATA_VERSAO} --output ${roff} ${pasta_pacote}/man/${pagina}.1.md
      COMMAND ${QUOREL_GZIP} -9 -n -f ${roff}
      DEPENDS ${pasta_pacote}/man/${pagina}.1.md
      VERBATIM)
    list(APPEND manuais ${roff}.gz)
    if(pagina STREQUAL quorel)
      install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT janela)
    else()
      install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT status)
    endif()
  endforeach()
  add_custom_target(quorel_manuais ALL DEPENDS ${manuais} COMMENT "Manual pages")
else()
  message(WARNING "pandoc or gzip not found (scripts/install-deps.sh installs pandoc): no manual pages")
endif()

# Shell completion for quorel-status.
install(FILES ${pasta_pacote}/completions/quorel-status.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME quorel-status COMPONENT status)
install(FILES ${pasta_pacote}/completions/_quorel-status DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
        COMPONENT status)

# The monitor as a service: the system unit (Debian 12 keeps packaged units under /lib), its system user
# (also made by the package's postinst, for systems without systemd-sysusers), its configuration (a
# conffile), and the unit a desktop user runs with systemctl --user.
install(FILES ${pasta_pacote}/systemd/quorel-monitor.service DESTINATION /lib/systemd/system COMPONENT status)
install(FILES ${pasta_pacote}/systemd/usuario/quorel-monitor.service DESTINATION lib/systemd/user
        COMPONENT status)
install(FILES ${pasta_pacote}/systemd/quorel.sysusers DESTINATION lib/sysusers.d RENAME quorel.conf
        COMPONENT status)
install(FILES ${pasta_pacote}/monitor.conf DESTINATION /etc/quorel COMPONENT status)
# The --json contract, field by field.
install(FILES ${PROJECT_SOURCE_DIR}/docs/json.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorel-status
        COMPONENT status)

# The package's copyright and changelog, where Debian keeps them.
execute_process(COMMAND date -u -R -d ${QUOREL_DATA_VERSAO} OUTPUT_VARIABLE QUOREL_DATA_CHANGELOG
                OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${pasta_pacote}/changelog.in ${saida_pacote}/doc/changelog @ONLY)
add_custom_command(
  OUTPUT ${saida_pacote}/doc/changelog.gz
  COMMAND ${QUOREL_GZIP} -9 -n -c ${saida_pacote}/doc/changelog > ${saida_pacote}/doc/changelog.gz
  DEPENDS ${saida_pacote}/doc/changelog
  VERBATIM)
add_custom_target(quorel_changelog ALL DEPENDS ${saida_pacote}/doc/changelog.gz)
foreach(componente pacote IN ZIP_LISTS QUOREL_COMPONENTES QUOREL_PACOTES)
  install(FILES ${pasta_pacote}/copyright ${saida_pacote}/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${pacote} COMPONENT ${componente})
endforeach()
