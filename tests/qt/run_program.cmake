# Runs one of the two programs as a person starts it, from the working folder of a site made for
# the run, unattended (KORV_EXIT_AFTER_MS: boxes answered with their default button, then the
# program ends as when the user quits). Checks its exit status, what it printed, and that no
# journal file of the engine stays beside a database once it has ended.
#
#   -DPROGRAM=<program> -DMAKE_SITE=<make-site> -DSITE=<folder> -DSITE_ARGS=<a,b>
#   -DREMOVE=<file of the site to delete first, or none> -DSTATUS=<exit status>
#   -DEXPECT=<lines it must print, separated by |>
file(REMOVE_RECURSE ${SITE})
string(REPLACE "," ";" _site_args "${SITE_ARGS}")
execute_process(COMMAND ${MAKE_SITE} ${SITE} --size demo ${_site_args} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make-site failed: ${err}")
endif()
if(NOT REMOVE STREQUAL "none")
  file(REMOVE ${SITE}/${REMOVE})
endif()
execute_process(COMMAND ${PROGRAM} WORKING_DIRECTORY ${SITE}/work
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
message("${out}${err}")
if(err MATCHES "AddressSanitizer|LeakSanitizer|runtime error:")
  message(FATAL_ERROR "${PROGRAM} reported a memory or behaviour fault")
endif()
if(NOT rc STREQUAL "${STATUS}")
  message(FATAL_ERROR "${PROGRAM} ended with ${rc}, not ${STATUS}")
endif()
string(REPLACE "|" ";" _expected "${EXPECT}")
foreach(_line IN LISTS _expected)
  string(FIND "${out}" "${_line}\n" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} did not print \"${_line}\"")
  endif()
endforeach()
file(GLOB_RECURSE _journals ${SITE}/*-wal ${SITE}/*-shm)
if(_journals)
  message(FATAL_ERROR "left open when the program ended: ${_journals}")
endif()
file(REMOVE_RECURSE ${SITE})
