# print-pdfs SITE DIR [history|payroll [inputs...]]: drives the print windows on a site as a user
# would and writes each print's PDF and a picture of its preview. Included from tools/CMakeLists.txt
# rather than added as a sub-folder, so that the program itself is build/tools/print-pdfs.
if(IS_DIRECTORY ${CMAKE_BINARY_DIR}/tools/print-pdfs)
  file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/tools/print-pdfs)
endif()
add_executable(print-pdfs ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(print-pdfs PRIVATE korv_reports korv_qt korv_ui_testing korv_core_app korv_core_admin)
set_target_properties(print-pdfs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
# The prints look for their templates beside the program.
file(GLOB _templates ${PROJECT_SOURCE_DIR}/reports/templates/*.rpt ${PROJECT_SOURCE_DIR}/reports/templates/*.xlt)
foreach(_t IN LISTS _templates)
  get_filename_component(_n ${_t} NAME)
  configure_file(${_t} ${CMAKE_BINARY_DIR}/tools/${_n} COPYONLY)
endforeach()
