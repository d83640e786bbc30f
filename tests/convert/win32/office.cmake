# The office converter of the Windows build against the fake automation
# server (tests/platform/win32/automation).
quillet_automation_test(test_convert_office_automation
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/automation_converter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../image/pdf_structure.cpp
  LIBS quillet_convert quillet_image_bytes quillet_test_support
  LABELS convert)
target_include_directories(test_convert_office_automation PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../image)

quillet_automation_test(test_convert_office_job
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/automation_job_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../image/pdf_structure.cpp
  LIBS quillet_job quillet_gdiplus_fixtures quillet_test_support
  LABELS convert)
target_include_directories(test_convert_office_job PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../image)
