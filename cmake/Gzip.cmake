# Installs SOURCE compressed as DESTINATION/NAME.gz. Debian keeps manual
# pages and changelogs compressed; -n leaves the name and time stamp out of
# the gzip header, so the same source gives the same bytes in every build.
find_program(VELMORA_GZIP gzip REQUIRED)
function(velmora_install_gzipped source destination name)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/gz/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} gz/${name}
    COMMAND ${VELMORA_GZIP} -9nf gz/${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS ${source}
    COMMENT "gzip: ${name}" VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${destination})
endfunction()
