# Regenerates the demo folder into OUT and compares it byte for byte with the
# committed copy in EXPECTED, so that the generator and samples/demo never drift.
file(REMOVE_RECURSE "${OUT}")
# EMULATOR runs a generator built for another system (Wine); empty otherwise.
execute_process(COMMAND ${EMULATOR} "${GENERATOR}" "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quartalo-make-sample failed: ${status}")
endif()
file(GLOB expected_files RELATIVE "${EXPECTED}" "${EXPECTED}/*")
file(GLOB made_files RELATIVE "${OUT}" "${OUT}/*")
list(SORT expected_files)
list(SORT made_files)
if(NOT expected_files STREQUAL made_files)
  message(FATAL_ERROR "files differ: committed [${expected_files}], generated [${made_files}]")
endif()
foreach(name IN LISTS made_files)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXPECTED}/${name}" "${OUT}/${name}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} differs from the committed sample; run tools/make_sample/update-demo.sh")
  endif()
endforeach()
message(STATUS "samples/demo matches the generator (${made_files})")
