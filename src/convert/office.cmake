# The office export: the office converter interface, its failure texts and
# the LibreOffice implementation on the helper process of src/platform/office.
target_sources(quillet_convert PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/office_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/office_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/libreoffice_converter.cpp)
target_link_libraries(quillet_convert PUBLIC quillet_platform_office)
