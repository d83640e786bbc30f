# quillet_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib... [LABELS label...])
# Builds one GoogleTest executable and registers it with CTest under its name.
# Tests find their fixtures through QUILLET_TEST_DATA (tests/) and the shared
# corpus through QUILLET_SHARED_DIR (../shared beside the clone, when present).
find_package(GTest)

set(QUILLET_SHARED_DIR "${CMAKE_SOURCE_DIR}/../shared" CACHE PATH
    "Folder holding the shared real-world corpus (optional)")

function(quillet_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QUILLET_TEST_DATA="${CMAKE_SOURCE_DIR}/tests"
    QUILLET_SHARED_DIR="${QUILLET_SHARED_DIR}"
    QUILLET_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
