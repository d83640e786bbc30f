# The office export: the request sequences, written against the automation
# interface of src/platform/office.
target_sources(quillet_convert PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dispatch_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/office_export.cpp)
target_link_libraries(quillet_convert PUBLIC quillet_platform_office)
