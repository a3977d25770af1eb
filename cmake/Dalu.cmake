# Helpers shared by the folders' CMakeLists.txt.

# dalu_library(<name> SOURCES ... [LIBS ...])
# One static library per folder, named dalu_<name>.
function(dalu_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(dalu_${name} STATIC ${ARG_SOURCES})
  target_link_libraries(dalu_${name} PUBLIC ${ARG_LIBS})
endfunction()

# dalu_test(<name> SOURCES ... [LIBS ...] [QT])
# A GoogleTest executable; each test case runs as its own ctest test in a
# fresh program directory and DDE directory (see tests/support). QT gives the
# test a QApplication on the offscreen platform.
function(dalu_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE dalu_qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE dalu_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Tests with windows carry the label "windows": `make screenshots` runs
  # them for the pictures they save.
  set(labels "")
  if(ARG_QT)
    set(labels windows)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30 PROPERTIES LABELS "${labels}")
endfunction()

# dalu_add_subfolders(): adds every folder below the current one that has a
# CMakeLists.txt (one simulator or one subsystem's benchmarks a folder).
function(dalu_add_subfolders)
  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()
