# cmake -DIN=file.utf8 -DOUT=file -P ToCp932.cmake
# UTF-8 with LF in, CP932 with CR LF out.
get_filename_component(_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${_dir})
execute_process(
  COMMAND sh -c "sed 's/\\r\\{0,1\\}$/\\r/' \"$0\" | iconv -f UTF-8 -t CP932 > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"" ${IN} ${OUT}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot convert ${IN} to CP932")
endif()
