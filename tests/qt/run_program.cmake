# Runs a program that must open its first window and end by itself (KORV_EXIT_AFTER_MS): it may
# end with 0 or 1 (a start-up that stops after its message), never on a signal or a sanitizer.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
message("${out}${err}")
if(NOT rc MATCHES "^[01]$" OR err MATCHES "AddressSanitizer|LeakSanitizer|runtime error:")
  message(FATAL_ERROR "${PROGRAM} did not end cleanly: ${rc}")
endif()
