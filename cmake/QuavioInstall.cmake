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
  target_compile_definitions(quavio_batch PRIVATE QUAVIO_PLUGIN_FROM_BIN="${QUAVIO_PLUGIN_FROM_BIN}")
endif()

if(TARGET quavio)
  install(TARGETS quavio quavio-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS quavio-plot LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quavio)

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
  install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()

configure_file(${PROJECT_SOURCE_DIR}/dist/${QUAVIO_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/dist/${QUAVIO_APP_ID}.metainfo.xml @ONLY)
foreach(page quavio.1 quavio-batch.1)
  configure_file(${PROJECT_SOURCE_DIR}/dist/man/${page}.in ${CMAKE_BINARY_DIR}/dist/man/${page}
                 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/dist/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/dist/${QUAVIO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dist/${QUAVIO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/manual/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/html)
install(FILES ${PROJECT_SOURCE_DIR}/data/sample.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/quavio)

# The Debian package: cpack -G DEB in the build folder.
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
# The dialogs' Japanese font; the desktop's opener for the help and Qt's own texts translated.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
# The extended description; CPack puts the summary above it as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quavio analyses one column of a plain text data file: it removes the
mean of the series, runs a radix-2 FFT and writes the spectrum table
with the columns the user chooses. On request it cuts a frequency band
and transforms back, and computes a normalised autocorrelation.

The package holds the Japanese dialog (quavio), the batch program
(quavio-batch) that writes the same tables from the command line, a
manual in Japanese and English, and a sample data file.")
include(CPack)
