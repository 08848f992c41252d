# The Debian package (cpack -G DEB, driven by scripts/package). Dependencies
# on shared libraries come from dpkg-shlibdeps (the web engine's helper
# process comes with them); the Qt platform plugins, which are loaded at run
# time and not linked, are named here, and so are Qt's own translations
# (its dialogs and the web view's menu in the interface's language).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR "The Kestrova developers")
set(CPACK_PACKAGE_CONTACT "The Kestrova developers <dev@kestrova.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read a web site and keep encrypted notes about its pages")
set(CPACK_PACKAGE_DESCRIPTION
"Kestrova is a desktop app for reading one web site and keeping private notes
about its pages. An embedded browser shows the site or any page; a remark about
the page shown is saved to a notes list that lives only in encrypted files on
disk. A tab lists the posts the site publishes through its WordPress REST feed,
and any single note can be sent back to the site as a published post or a
draft.

The package also holds kestrova-cli, a command-line companion working on the
same notes files and the same site, and kestrova-demo-site, a local stand-in
for the site to try the app without one.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(KESTROVA_BUILD_APP)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
endif()

include(CPack)
