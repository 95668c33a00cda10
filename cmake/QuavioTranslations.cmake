# The Qt side's catalogs: po/quavio_<lang>.ts (Qt Linguist sources, kept in the repository)
# built by lrelease into build/translations/quavio_<lang>.qm, where the build tree's programs
# and tests find them, and installed into share/quavio/translations.
# After changing a text in the code: lupdate -no-obsolete -locations none app platform ui view
#   -ts po/quavio_ja.ts   (then give the new entries their Japanese)
include(GNUInstallDirs)
find_program(QUAVIO_LRELEASE NAMES lrelease lrelease-qt6
             HINTS /usr/lib/qt6/bin /usr/lib/qt6/libexec ${QT6_INSTALL_PREFIX}/bin)
if(NOT QUAVIO_LRELEASE)
  message(FATAL_ERROR "lrelease not found (Debian: qt6-l10n-tools; scripts/install-deps.sh)")
endif()
set(QUAVIO_TRANSLATIONS_DIR ${CMAKE_BINARY_DIR}/translations)
set(quavio_qm_files)
foreach(lang ja)
  set(ts ${PROJECT_SOURCE_DIR}/po/quavio_${lang}.ts)
  set(qm ${QUAVIO_TRANSLATIONS_DIR}/quavio_${lang}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUAVIO_TRANSLATIONS_DIR}
    COMMAND ${QUAVIO_LRELEASE} -silent -nounfinished ${ts} -qm ${qm}
    DEPENDS ${ts}
    COMMENT "Building the ${lang} catalog of the dialogs and the result view")
  list(APPEND quavio_qm_files ${qm})
endforeach()
add_custom_target(quavio-translations ALL DEPENDS ${quavio_qm_files})
add_dependencies(quavio_translation quavio-translations)
# The installed program finds them relative to its own folder, whatever the prefix.
file(RELATIVE_PATH quavio_qm_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/quavio/translations)
target_compile_definitions(quavio_translation PRIVATE
  QUAVIO_BUILD_TRANSLATIONS="${QUAVIO_TRANSLATIONS_DIR}"
  QUAVIO_TRANSLATIONS_FROM_BIN="${quavio_qm_from_bin}")
install(FILES ${quavio_qm_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/quavio/translations
        COMPONENT dialog)
