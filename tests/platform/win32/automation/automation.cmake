# The office applications' automation against a scripted fake server, in a
# Wine prefix of its own: the test registers the server for
# "Word.Application" and "PowerPoint.Application", which no other test of
# the Windows build may see.
add_executable(fake-automation-server ${CMAKE_CURRENT_LIST_DIR}/fake_automation_server.cpp)
target_link_options(fake-automation-server PRIVATE -municode)
target_link_libraries(fake-automation-server PRIVATE ole32 oleaut32 uuid)

quillet_add_gtest(test_office_automation
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/office_automation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_server_registration.cpp
  LIBS quillet_platform_automation quillet_platform
  LABELS convert)
add_dependencies(test_office_automation fake-automation-server)
set_target_properties(fake-automation-server PROPERTIES RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:test_office_automation>)
if(CMAKE_CROSSCOMPILING)
  set_target_properties(test_office_automation PROPERTIES
    CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix-automation")
endif()
