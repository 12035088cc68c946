# Runs one conformance script through the sq runner and compares what it prints with the
# expected files beside it: NAME.out for standard output and, when present, NAME.err for the
# error output. A script without NAME.err must succeed; one with it may fail or not (an error
# inside call() is reported and may then be caught).
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
execute_process(COMMAND ${SQ} ${name}.nut WORKING_DIRECTORY ${dir}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(READ ${dir}/${name}.out expected_out)
set(expected_err "")
if(EXISTS ${dir}/${name}.err)
  file(READ ${dir}/${name}.err expected_err)
endif()
set(failed FALSE)
if(NOT out STREQUAL expected_out)
  message("--- expected output\n${expected_out}\n--- actual output\n${out}")
  set(failed TRUE)
endif()
if(NOT err STREQUAL expected_err)
  message("--- expected error output\n${expected_err}\n--- actual error output\n${err}")
  set(failed TRUE)
endif()
if(NOT EXISTS ${dir}/${name}.err AND NOT status EQUAL 0)
  message("the script failed with status ${status}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "${name}: output differs")
endif()
