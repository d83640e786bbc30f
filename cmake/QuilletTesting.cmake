# quillet_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib... [LABELS label...])
# Builds one GoogleTest executable and registers it with CTest under its name.
# Tests find their fixtures through QUILLET_TEST_DATA (tests/) and the shared
# corpus through QUILLET_SHARED_DIR (../shared beside the clone, when present).
find_package(GTest)
if(NOT GTest_FOUND AND WIN32)
  # No GoogleTest for the target: build it from Debian's sources.
  set(QUILLET_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the target")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QUILLET_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

set(QUILLET_SHARED_DIR "${CMAKE_SOURCE_DIR}/../shared" CACHE PATH
    "Folder holding the shared real-world corpus (optional)")

function(quillet_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set(test_data "${CMAKE_SOURCE_DIR}/tests")
  set(shared_dir "${QUILLET_SHARED_DIR}")
  set(binary_dir "${CMAKE_BINARY_DIR}")
  if(WIN32)
    target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/win32/posix_compat.h)
    quillet_windows_path(test_data "${test_data}")
    quillet_windows_path(shared_dir "${shared_dir}")
    quillet_windows_path(binary_dir "${binary_dir}")
  endif()
  target_compile_definitions(${name} PRIVATE
    QUILLET_TEST_DATA="${test_data}"
    QUILLET_SHARED_DIR="${shared_dir}"
    QUILLET_BINARY_DIR="${binary_dir}")
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
