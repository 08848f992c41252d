# Install rules for a desktop install: the programs, the desktop entry, the
# AppStream metadata, the icons (rendered by the build from one SVG), the man
# pages, the bash completion, and the copyright and changelog a Debian package
# carries. Included from the top-level CMakeLists.txt after GNUInstallDirs.

set(KESTROVA_SCREENSHOT_BASE_URL "https://kestrova.example/screenshots" CACHE STRING
  "Public address of the folder that holds docs/screenshot-*.png (named in the AppStream metadata)")
set(KESTROVA_APP_ID org.kestrova.Kestrova)
set(KESTROVA_DATA_BUILD_DIR ${CMAKE_BINARY_DIR}/install-data)
# The documentation folder is named after the package, as Debian wants it.
set(KESTROVA_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrova)

find_program(GZIP_PROGRAM gzip REQUIRED)

install(TARGETS kestrova-cli kestrova-demo-site RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(kestrova_data_outputs)

# Man pages and changelog, compressed as Debian wants them (-n: no time stamp).
foreach(page kestrova-cli kestrova-demo-site kestrova_app)
  if(page STREQUAL "kestrova_app" AND NOT KESTROVA_BUILD_APP)
    continue()
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/assets/man/${page}.1 ${KESTROVA_DATA_BUILD_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${KESTROVA_DATA_BUILD_DIR}/man/${page}.1.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${KESTROVA_DATA_BUILD_DIR}/man/${page}.1
    DEPENDS ${KESTROVA_DATA_BUILD_DIR}/man/${page}.1
    VERBATIM)
  list(APPEND kestrova_data_outputs ${KESTROVA_DATA_BUILD_DIR}/man/${page}.1.gz)
  install(FILES ${KESTROVA_DATA_BUILD_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/assets/debian/changelog ${KESTROVA_DATA_BUILD_DIR}/doc/changelog COPYONLY)
add_custom_command(OUTPUT ${KESTROVA_DATA_BUILD_DIR}/doc/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nkf ${KESTROVA_DATA_BUILD_DIR}/doc/changelog
  DEPENDS ${KESTROVA_DATA_BUILD_DIR}/doc/changelog
  VERBATIM)
list(APPEND kestrova_data_outputs ${KESTROVA_DATA_BUILD_DIR}/doc/changelog.gz)

# The copyright file in the machine-readable Debian format: the licence texts
# indented by one space, empty lines as " .".
function(kestrova_copyright_text file out)
  file(READ ${file} text)
  string(REPLACE "\r" "" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" text "${text}")
  string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
kestrova_copyright_text(${CMAKE_SOURCE_DIR}/LICENSE MIT_TEXT)
kestrova_copyright_text(${CMAKE_SOURCE_DIR}/assets/fonts/OFL-Hind.txt OFL_TEXT)
configure_file(${CMAKE_SOURCE_DIR}/assets/debian/copyright.in ${KESTROVA_DATA_BUILD_DIR}/doc/copyright @ONLY)
install(FILES ${KESTROVA_DATA_BUILD_DIR}/doc/copyright ${KESTROVA_DATA_BUILD_DIR}/doc/changelog.gz
  DESTINATION ${KESTROVA_DOCDIR})

install(FILES ${CMAKE_SOURCE_DIR}/assets/completion/kestrova-cli
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

if(KESTROVA_BUILD_APP)
  install(TARGETS kestrova_app RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  install(FILES ${CMAKE_SOURCE_DIR}/assets/desktop/${KESTROVA_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  # The screenshots' sizes come from their PNG headers (width and height are
  # the big-endian words at byte 16 and 20).
  foreach(shot light dark)
    string(TOUPPER ${shot} SHOT)
    file(READ ${CMAKE_SOURCE_DIR}/docs/screenshot-${shot}.png header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING ${header} 0 8 w)
    string(SUBSTRING ${header} 8 8 h)
    math(EXPR ${SHOT}_WIDTH "0x${w}")
    math(EXPR ${SHOT}_HEIGHT "0x${h}")
  endforeach()
  configure_file(${CMAKE_SOURCE_DIR}/assets/desktop/${KESTROVA_APP_ID}.metainfo.xml.in
    ${KESTROVA_DATA_BUILD_DIR}/${KESTROVA_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${KESTROVA_DATA_BUILD_DIR}/${KESTROVA_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # Icons: the SVG as it is, and PNGs rendered from it.
  set(icon_source ${CMAKE_SOURCE_DIR}/assets/icons/${KESTROVA_APP_ID}.svg)
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  install(FILES ${icon_source} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 22 24 32 48 64 128 256)
    set(icon ${KESTROVA_DATA_BUILD_DIR}/icons/${size}x${size}/${KESTROVA_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTROVA_DATA_BUILD_DIR}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${icon} ${icon_source}
      DEPENDS ${icon_source}
      VERBATIM)
    list(APPEND kestrova_data_outputs ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

add_custom_target(kestrova_install_data ALL DEPENDS ${kestrova_data_outputs})
