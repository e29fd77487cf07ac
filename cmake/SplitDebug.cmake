# cmake -DOUT=DIR -DFILES="a;b" -P SplitDebug.cmake
# Copies the debug information of each ELF file to
# DIR/.build-id/<first two hex digits>/<rest>.debug, the layout gdb looks up
# by the build id that stays in the stripped file, and drops the copy of an
# earlier build of the same file.
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${READELF} -n ${file} OUTPUT_VARIABLE notes RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${file}: no build id")
  endif()
  set(debug ${OUT}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
  get_filename_component(name ${file} NAME)
  set(record ${OUT}/${name}.build-id)
  if(EXISTS ${record})
    file(READ ${record} old)
    if(NOT old STREQUAL debug)
      file(REMOVE ${old})
    endif()
  endif()
  get_filename_component(dir ${debug} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${OBJCOPY} --only-keep-debug ${file} ${debug} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${file}: objcopy --only-keep-debug failed")
  endif()
  file(WRITE ${record} ${debug})
endforeach()
