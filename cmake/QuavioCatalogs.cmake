# The message catalogs of the code without Qt: gettext's sources po/<lang>.po (msgid the English
# text, msgstr its translation), built by msgfmt into the build tree's share/locale, where the
# programs and tests of the build find them (core/Language.cpp), and installed with the batch
# program to share/locale/<lang>/LC_MESSAGES/quavio.mo.
include(GNUInstallDirs)
find_program(QUAVIO_MSGFMT msgfmt REQUIRED)
set(QUAVIO_CATALOG_LANGUAGES ja)
set(catalogs "")
foreach(lang ${QUAVIO_CATALOG_LANGUAGES})
  set(folder ${CMAKE_BINARY_DIR}/share/locale/${lang}/LC_MESSAGES)
  add_custom_command(OUTPUT ${folder}/quavio.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${QUAVIO_MSGFMT} --check-format --output-file=${folder}/quavio.mo
            ${PROJECT_SOURCE_DIR}/po/${lang}.po
    DEPENDS ${PROJECT_SOURCE_DIR}/po/${lang}.po
    COMMENT "Building the message catalog po/${lang}.po")
  list(APPEND catalogs ${folder}/quavio.mo)
  install(FILES ${folder}/quavio.mo DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES
          COMPONENT batch)
endforeach()
add_custom_target(quavio-catalogs ALL DEPENDS ${catalogs})
# Built before anything that links the texts' lookup, so that every program and test finds them.
add_dependencies(quavio_core quavio-catalogs)
file(RELATIVE_PATH QUAVIO_LOCALE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LOCALEDIR})
target_compile_definitions(quavio_core PRIVATE QUAVIO_LOCALE_FROM_BIN="${QUAVIO_LOCALE_FROM_BIN}")
