# The office export: the office converter interface, its failure texts and
# the implementation of each system: the LibreOffice helper process of
# src/platform/office on Linux, the office applications' automation servers
# on Windows.
target_sources(quillet_convert PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/office_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/office_export.cpp)
if(WIN32)
  target_sources(quillet_convert PRIVATE ${CMAKE_CURRENT_LIST_DIR}/win32/automation_converter.cpp)
  target_link_libraries(quillet_convert PRIVATE quillet_platform_automation)
else()
  target_sources(quillet_convert PRIVATE ${CMAKE_CURRENT_LIST_DIR}/libreoffice_converter.cpp)
  target_link_libraries(quillet_convert PUBLIC quillet_platform_office)
endif()
