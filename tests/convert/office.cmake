# Office export tests: the pieces of the LibreOffice side (text encodings,
# content sniffing, the helper protocol), and real conversions through
# LibreOffice checked in the PDFs they produce.
quillet_add_gtest(office_backend_test
  SOURCES office_backend_test.cpp
  LIBS quillet_platform_office
  LABELS office)

quillet_add_gtest(office_conversion_test
  SOURCES office_conversion_test.cpp office/office_test_support.cpp office/zip_archive.cpp
  LIBS quillet_convert quillet_platform_office ZLIB::ZLIB
  LABELS office)
target_include_directories(office_conversion_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/office)

# No document reaches the network, whatever it asks for.
quillet_add_gtest(office_network_test
  SOURCES office_network_test.cpp office/office_test_support.cpp office/local_listener.cpp
    office/remote_documents.cpp office/zip_archive.cpp
  LIBS quillet_convert quillet_platform_office ZLIB::ZLIB
  LABELS office)
target_include_directories(office_network_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/office)

# The whole job through quillet-cli, which must be built first.
quillet_add_gtest(office_job_test
  SOURCES office_job_test.cpp office/office_test_support.cpp
  LIBS quillet_platform ZLIB::ZLIB
  LABELS office)
target_include_directories(office_job_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/office)
add_dependencies(office_job_test quillet-cli quillet-office)

# Preloaded into the office helper by the tests: a document that never
# finishes, so a hang is a real hang whatever the machine's speed.
add_library(quillet_test_hang_on_open MODULE office/hang_on_open.c)
target_link_libraries(quillet_test_hang_on_open PRIVATE ${CMAKE_DL_LIBS})
foreach(test office_conversion_test office_job_test)
  target_compile_definitions(${test} PRIVATE QUILLET_HANG_ON_OPEN="$<TARGET_FILE:quillet_test_hang_on_open>")
  add_dependencies(${test} quillet_test_hang_on_open)
endforeach()
