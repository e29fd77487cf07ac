# The Debian package: `cpack -G DEB` in the release build folder writes
# velmora_<version>_<arch>.deb, installed below /usr. The libraries the
# binaries link come from dpkg-shlibdeps; what is only loaded at run time is
# named here: Qt's window system plugins and SQLite driver (the history), the
# Japanese fonts the documents' font names are mapped to, and Qt's own
# Japanese texts. scripts/check-package builds it and runs lintian on it.
set(VELMORA_PACKAGE_MAINTAINER "Velmora developers <developers@velmora.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "${VELMORA_PACKAGE_MAINTAINER}")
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
# Without the SQLite driver the history is silently off, so it is no mere
# recommendation; Wayland sessions run on XWayland without qt6-wayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, fontconfig, fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-wayland, qt6-translations-l10n, xdg-user-dirs, shared-mime-info, desktop-file-utils, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, printer-driver-cups-pdf, sane-utils")

# The package gets stripped binaries and modules. Their symbols stay apart,
# in build/release/debug/.build-id/<xx>/<rest>.debug, found by the build id
# the stripped files keep (gdb -iex "set debug-file-directory build/release/debug").
# CPack's own -dbgsym package (CPACK_DEBIAN_DEBUGINFO_PACKAGE) is not used:
# CMake 3.25 writes its md5sums with the build machine's absolute paths.
set(CPACK_STRIP_FILES ON)
if(VELMORA_HARDENED)
  set(_elf_files)
  foreach(target velmora velmora-tool dlgpack prtpack txtpack gfxpack fontpack)
    if(TARGET ${target})
      list(APPEND _elf_files $<TARGET_FILE:${target}>)
    endif()
  endforeach()
  set(_debug_dir ${CMAKE_BINARY_DIR}/debug)
  add_custom_command(OUTPUT ${_debug_dir}/stamp
    COMMAND ${CMAKE_COMMAND} -DOUT=${_debug_dir} "-DFILES=${_elf_files}" -DREADELF=${CMAKE_READELF}
            -DOBJCOPY=${CMAKE_OBJCOPY} -P ${CMAKE_SOURCE_DIR}/cmake/SplitDebug.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${_debug_dir}/stamp
    DEPENDS ${_elf_files} ${CMAKE_SOURCE_DIR}/cmake/SplitDebug.cmake
    COMMENT "debug symbols: build/debug/.build-id" VERBATIM)
  add_custom_target(velmora_debug_symbols ALL DEPENDS ${_debug_dir}/stamp)
endif()

# CPack 3.25 has the package call ldconfig after installing and removing
# whenever a shared object lies in /usr/lib or one folder below it, which
# takes in the private modules in /usr/lib/velmora; ldconfig never looks
# there. It leaves the calls out when the package brings its own postinst
# and postrm, and adds no such script that does not exist: so these names
# turn the calls off and the package has no maintainer scripts at all. cpack
# says "missing file: .../no-ldconfig-call/postinst" (and postrm) for them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_BINARY_DIR}/no-ldconfig-call/postinst;${CMAKE_BINARY_DIR}/no-ldconfig-call/postrm")
set(CPACK_GENERATOR DEB)
include(CPack)
