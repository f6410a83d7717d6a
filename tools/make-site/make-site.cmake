# make-site: writes a complete sample site (settings, paths, every database with realistic data).
#
# Included from tools/fixtures/CMakeLists.txt rather than added as a sub-folder: a sub-folder
# tools/make-site would own the build folder build/tools/make-site, which is where the program
# itself goes.
if(IS_DIRECTORY ${CMAKE_BINARY_DIR}/tools/make-site)
  # Left by an older layout of the build.
  file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/tools/make-site)
endif()

set(_make_site_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(korv_make_site STATIC
  ${_make_site_dir}/src/site.cpp
  ${_make_site_dir}/src/world.cpp
  ${_make_site_dir}/src/production_data.cpp
  ${_make_site_dir}/src/planning_edit_data.cpp
  ${_make_site_dir}/src/planning_data.cpp
  ${_make_site_dir}/src/sibling_data.cpp
  ${_make_site_dir}/src/writer.cpp)
target_include_directories(korv_make_site PUBLIC ${_make_site_dir}/include)
target_link_libraries(korv_make_site PUBLIC korv_schema korv_fixtures PRIVATE korv_core_password korv_sys Threads::Threads)

add_executable(make-site ${_make_site_dir}/src/main.cpp)
target_link_libraries(make-site PRIVATE korv_make_site)
set_target_properties(make-site PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
