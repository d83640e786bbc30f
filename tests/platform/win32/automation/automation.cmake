# The office applications' automation against a scripted fake server. The
# tests register the server for "Word.Application" and
# "PowerPoint.Application"; each run of a test program under Wine has a
# registry of its own, so no other test sees the registration.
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
endfunction()

quillet_automation_test(test_office_automation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/office_automation_test.cpp
  LIBS quillet_platform_automation quillet_platform quillet_test_support
  LABELS convert)
