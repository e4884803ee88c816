# Runs one command of the game and passes only when it exits with status 0, prints nothing a
# sanitizer reports, and its output matches EXPECT (a regular expression). CTest's own
# PASS_REGULAR_EXPRESSION would ignore the exit status: a crash after the matching line would pass.
#   cmake -DCOMMAND="exe;arg;..." -DEXPECT=regex -P RunGame.cmake
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exited with ${status}")
endif()
foreach(report "ERROR: AddressSanitizer" "ERROR: LeakSanitizer" "runtime error:")
  string(FIND "${out}${err}" "${report}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "a sanitizer reported \"${report}\"")
  endif()
endforeach()
if(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "no line matching: ${EXPECT}")
endif()
