# Install layout (GNUInstallDirs, any prefix, DESTDIR honoured) and the Debian package (CPack).
include(GNUInstallDirs)

set(QUAVIO_APP_ID org.example.quavio)
set(QUAVIO_ICON_SIZES 16 24 32 48 64 128 256)

# The program finds its installed files relative to its own folder, so that the prefix chosen at
# configure time or at install time (cmake --install --prefix, DESTDIR) does not matter.
file(RELATIVE_PATH QUAVIO_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/quavio)
file(RELATIVE_PATH QUAVIO_DOC_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DOCDIR})
if(TARGET quavio_app)
  target_compile_definitions(quavio_app PRIVATE
    QUAVIO_DATA_FROM_BIN="${QUAVIO_DATA_FROM_BIN}" QUAVIO_DOC_FROM_BIN="${QUAVIO_DOC_FROM_BIN}")
endif()

file(RELATIVE_PATH QUAVIO_PLUGIN_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/quavio)
if(TARGET quavio_batch)
  target_compile_definitions(quavio_batch PRIVATE QUAVIO_PLUGIN_FROM_BIN="${QUAVIO_PLUGIN_FROM_BIN}"
    QUAVIO_DATA_FROM_BIN="${QUAVIO_DATA_FROM_BIN}")
endif()

# The batch program and what it needs alone (a component of its own: a machine without a
# desktop installs it without the toolkit). A build without the dialog installs this component
# and nothing else.
install(TARGETS quavio-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT batch)
# The man pages name the installed files with the prefix chosen here.
set(QUAVIO_FULL_DATADIR ${CMAKE_INSTALL_FULL_DATADIR})
set(QUAVIO_FULL_DOCDIR ${CMAKE_INSTALL_FULL_DOCDIR})
set(QUAVIO_FULL_LIBDIR ${CMAKE_INSTALL_FULL_LIBDIR})
set(QUAVIO_FULL_LOCALEDIR ${CMAKE_INSTALL_FULL_LOCALEDIR})
# A man page in English (man1) and in Japanese (ja/man1), the system's convention.
function(quavio_man_page name component)
  foreach(lang en ja)
    set(source ${PROJECT_SOURCE_DIR}/dist/man/${name}.1.in)
    set(built ${CMAKE_BINARY_DIR}/dist/man/${name}.1)
    set(folder ${CMAKE_INSTALL_MANDIR}/man1)
    if(lang STREQUAL ja)
      set(source ${PROJECT_SOURCE_DIR}/dist/man/ja/${name}.1.in)
      set(built ${CMAKE_BINARY_DIR}/dist/man/ja/${name}.1)
      set(folder ${CMAKE_INSTALL_MANDIR}/ja/man1)
    endif()
    configure_file(${source} ${built} @ONLY)
    install(FILES ${built} DESTINATION ${folder} COMPONENT ${component})
  endforeach()
endfunction()
quavio_man_page(quavio-batch batch)
install(FILES ${PROJECT_SOURCE_DIR}/data/sample.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/quavio
        COMPONENT batch)

if(QUAVIO_GUI)
  install(TARGETS quavio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dialog)
  install(TARGETS quavio-plot LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quavio COMPONENT dialog)

  # The icon files, drawn by the build with the program's own icon drawing.
  add_executable(quavio-make-icons ${PROJECT_SOURCE_DIR}/res/icongen/make_icons.cpp
                 ${PROJECT_SOURCE_DIR}/res/ProgramIconDrawing.cpp)
  target_include_directories(quavio-make-icons PRIVATE ${PROJECT_SOURCE_DIR}/res)
  target_link_libraries(quavio-make-icons PRIVATE Qt6::Gui Qt6::Svg)
  set(icon_dir ${CMAKE_BINARY_DIR}/icons)
  set(icon_files ${icon_dir}/scalable/apps/quavio.svg)
  foreach(n ${QUAVIO_ICON_SIZES})
    list(APPEND icon_files ${icon_dir}/${n}x${n}/apps/quavio.png)
  endforeach()
  add_custom_command(OUTPUT ${icon_files}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:quavio-make-icons> ${icon_dir} ${QUAVIO_ICON_SIZES}
    DEPENDS quavio-make-icons
    COMMENT "Drawing the program icon files")
  add_custom_target(quavio-icons ALL DEPENDS ${icon_files})
  install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
          COMPONENT dialog)

  configure_file(${PROJECT_SOURCE_DIR}/dist/${QUAVIO_APP_ID}.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/dist/${QUAVIO_APP_ID}.metainfo.xml @ONLY)
  quavio_man_page(quavio dialog)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/${QUAVIO_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT dialog)
  install(FILES ${CMAKE_BINARY_DIR}/dist/${QUAVIO_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT dialog)
  # The tables' own MIME type (shared-mime-info), which the desktop entry opens.
  install(FILES ${PROJECT_SOURCE_DIR}/dist/quavio-tables.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME quavio.xml COMPONENT dialog)
  # The pictures lie beside README.md, where the manual's pages find them too.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
                ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/docs/screenshot-main.png
                ${PROJECT_SOURCE_DIR}/docs/screenshot-about.png
                ${PROJECT_SOURCE_DIR}/docs/screenshot-main-en.png
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT dialog)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/manual/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/html
          COMPONENT dialog)
endif()

# The Debian packages: cpack -G DEB in the build folder makes quavio-batch (the batch program,
# no toolkit in its Depends), quavio (the rest; it depends on quavio-batch) and their -dbgsym
# packages. cmake/QuavioDebStage.cmake gives each its Debian files before it is packed.
set(CPACK_PACKAGE_NAME quavio)
set(CPACK_PACKAGE_VENDOR "The Quavio developers")
set(CPACK_PACKAGE_CONTACT "The Quavio developers <quavio@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spectral analysis of sampled data in text files")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quavio.example.org/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quavio developers <quavio@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Without the dialog, the batch package alone.
if(QUAVIO_GUI)
  set(CPACK_COMPONENTS_ALL batch dialog)
else()
  set(CPACK_COMPONENTS_ALL batch)
endif()
set(CPACK_DEBIAN_BATCH_PACKAGE_NAME quavio-batch)
set(CPACK_DEBIAN_DIALOG_PACKAGE_NAME quavio)
# Stripped programs; their debug symbols in quavio-dbgsym and quavio-batch-dbgsym (.ddeb).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The dialogs' Japanese font and the batch program of the same version; the desktop's opener
# for the help and Qt's own texts translated.
set(CPACK_DEBIAN_DIALOG_PACKAGE_DEPENDS
    "quavio-batch (= ${PROJECT_VERSION}), fonts-ipafont-gothic")
set(CPACK_DEBIAN_DIALOG_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_QUAVIO_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_DEBIAN_QUAVIO_BINARY_DIR ${CMAKE_BINARY_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/QuavioDebStage.cmake)
# The extended description; CPack puts the summary above it as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quavio analyses one column of a plain text data file: it removes the
mean of the series, runs a radix-2 FFT and writes the spectrum table
with the columns the user chooses. On request it cuts a frequency band
and transforms back, and computes a normalised autocorrelation.

This package holds the Japanese dialog (quavio) with its result view,
the picture module of the batch program's --plot, the desktop entry and
a manual in Japanese and English.")
set(CPACK_DEBIAN_BATCH_DESCRIPTION
  "spectral analysis of sampled data in text files, batch program
Quavio analyses one column of a plain text data file: it removes the
mean of the series, runs a radix-2 FFT and writes the spectrum table
with the columns the user chooses. On request it cuts a frequency band
and transforms back, and computes a normalised autocorrelation.

This package holds the batch program quavio-batch alone, which writes
the tables from the command line without a display (for cluster nodes
and servers), its man page and a sample data file.")
include(CPack)
