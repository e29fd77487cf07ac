# Mirrors data/ into the build's bin directory at build time, and installs
# it (without the user's folders) below share/velmora.
# Text files kept in the repository as UTF-8 (suffix ".utf8") are what the
# program reads as Shift-JIS with CR LF line ends; they are converted here so
# the sources stay readable and diffable.
file(GLOB_RECURSE VELMORA_DATA_FILES CONFIGURE_DEPENDS
     RELATIVE ${CMAKE_SOURCE_DIR}/data ${CMAKE_SOURCE_DIR}/data/*)
set(_data_outputs)
foreach(rel IN LISTS VELMORA_DATA_FILES)
  set(src ${CMAKE_SOURCE_DIR}/data/${rel})
  if(rel MATCHES "\\.utf8$")
    string(REGEX REPLACE "\\.utf8$" "" outrel "${rel}")
    set(out ${VELMORA_BIN_DIR}/${outrel})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${src} -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/ToCp932.cmake
      DEPENDS ${src} ${CMAKE_SOURCE_DIR}/cmake/ToCp932.cmake
      COMMENT "data: ${outrel} (CP932)" VERBATIM)
  else()
    set(out ${VELMORA_BIN_DIR}/${rel})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${out}
      DEPENDS ${src} VERBATIM)
  endif()
  list(APPEND _data_outputs ${out})
  # What the user writes (documents, temporary files) is no installation data.
  get_filename_component(reldir "${rel}" DIRECTORY)
  if(NOT rel MATCHES "^(UserData|temp)/" AND NOT rel MATCHES "/\\.keep$")
    install(FILES ${out} DESTINATION ${VELMORA_INSTALL_DATADIR}/${reldir})
  endif()
endforeach()
# The shipped record and field folders exist even while they are empty.
install(DIRECTORY DESTINATION ${VELMORA_INSTALL_DATADIR}/recordfile)
install(DIRECTORY DESTINATION ${VELMORA_INSTALL_DATADIR}/fieldfile)
add_custom_target(velmora_data ALL DEPENDS ${_data_outputs})
