# The Debian package: `cpack -G DEB` in the release build folder writes
# velmora_<version>_<arch>.deb, installed below /usr. The libraries the
# binaries link come from dpkg-shlibdeps; what is only loaded at run time is
# named here: Qt's window system plugins, the Japanese fonts the documents'
# font names are mapped to, and Qt's own Japanese texts.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "Velmora developers <velmora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design and print photo calendars, cards and labels")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora designs and prints photo calendars from templates (A4, A5, postcard,\n"
    "L-size photo paper, business cards): text in horizontal or vertical Japanese\n"
    "writing, pictures from files or a scanner, shapes and month calendars with\n"
    "holiday colours, printed through its own print dialog and preview on CUPS\n"
    "or into PDF. velmora-tool renders, prints and thumbnails documents without\n"
    "the GUI.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fontconfig, fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, xdg-user-dirs, shared-mime-info, desktop-file-utils, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, printer-driver-cups-pdf, sane-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
