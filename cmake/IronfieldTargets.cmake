# Headers are included as "platform/core/Scene.h", but a target sees a module's headers only when it
# links that module: each module folder's headers are linked (symbolic links, so edits show at once)
# under an include root of its own in the build tree, and the module's library hands that root to
# whoever links it. The repository root is on no include path.

# ironfield_include_root(OUT_VAR): the include root holding the headers of the current source folder
# (not of its subfolders, which are modules of their own), refreshed at every configure.
function(ironfield_include_root out_var)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" id ${folder})
  set(root ${CMAKE_BINARY_DIR}/include/${id})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS headers)
    get_filename_component(file_name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${file_name} SYMBOLIC)
  endforeach()
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# ironfield_library(NAME SOURCES... DEPS...): one static library per module folder (a folder may
# hold more than one; they share its headers). DEPS are what the module's own code and headers use.
function(ironfield_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  ironfield_include_root(root)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The test fixtures shared between test folders, included as "tests/game/placement/LevelFixture.h".
set(IRONFIELD_TEST_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include/tests)
file(MAKE_DIRECTORY ${IRONFIELD_TEST_INCLUDE_ROOT})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/tests ${IRONFIELD_TEST_INCLUDE_ROOT}/tests SYMBOLIC)

# ironfield_tests(NAME SOURCES... DEPS...): a GoogleTest executable registered with CTest.
# Tests run from the repository root so they find assets/ by relative path too.
function(ironfield_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${IRONFIELD_TEST_INCLUDE_ROOT})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "IRONFIELD_TEST=1")
endfunction()
