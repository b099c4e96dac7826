# cmake -DPO=in.po -DMO=out.mo -DMSGFMT=msgfmt -P CompileCatalogue.cmake
# Compiles one catalogue with msgfmt's checks; any message msgfmt prints, a
# warning included, fails the build, so a broken translation never ships.
execute_process(COMMAND ${MSGFMT} --check --output-file=${MO} ${PO}
                RESULT_VARIABLE status ERROR_VARIABLE messages OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT "${messages}${out}" STREQUAL "")
  file(REMOVE ${MO})
  message(FATAL_ERROR "msgfmt --check ${PO} failed:\n${out}${messages}")
endif()
