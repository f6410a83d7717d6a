# Fails when a program is linked with a library it must load only when first used: its dynamic
# section names it as needed.
#
#   -DREADELF=<readelf> -DPROGRAM=<program> -DLIBRARY=<part of the library's file name>
execute_process(COMMAND ${READELF} -d ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE dynamic ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "\\(NEEDED\\)")
  message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed: ${err}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]\n]*${LIBRARY}[^]\n]*\\]" linked "${dynamic}")
if(linked)
  message(FATAL_ERROR "${PROGRAM} is linked with ${linked}: it must be loaded when first used")
endif()
