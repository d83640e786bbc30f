# The office applications' automation against a scripted fake server. The
# tests that register the server for "Word.Application" and
# "PowerPoint.Application" run in a Wine prefix of their own, which no other
# test of the Windows build sees.
add_executable(fake-automation-server ${CMAKE_CURRENT_LIST_DIR}/fake_automation_server.cpp)
target_link_options(fake-automation-server PRIVATE -municode)
target_link_libraries(fake-automation-server PRIVATE ole32 oleaut32 uuid)

add_library(quillet_fake_automation STATIC ${CMAKE_CURRENT_LIST_DIR}/fake_server_registration.cpp)
target_include_directories(quillet_fake_automation PUBLIC ${CMAKE_CURRENT_LIST_DIR})
set(fake_server "$<TARGET_FILE:fake-automation-server>")
if(CMAKE_CROSSCOMPILING)
  set(fake_server "Z:${fake_server}")
endif()
target_compile_definitions(quillet_fake_automation PRIVATE QUILLET_FAKE_AUTOMATION_SERVER="${fake_server}")
add_dependencies(quillet_fake_automation fake-automation-server)

# quillet_automation_test(NAME ...): a test of quillet_add_gtest's form that
# registers the fake server.
function(quillet_automation_test name)
  quillet_add_gtest(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE quillet_fake_automation)
  # One registration at a time.
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK fake_automation_server)
  if(CMAKE_CROSSCOMPILING)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix-automation")
  endif()
endfunction()

quillet_automation_test(test_office_automation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/office_automation_test.cpp
  LIBS quillet_platform_automation quillet_platform quillet_test_support
  LABELS convert)
