# The Windows implementations of the platform: files, the command line, and
# GDI+ for the worker's session.
target_sources(quillet_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/win32_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/handle_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_mapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spill_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdiplus_use.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_services.cpp)
target_link_libraries(quillet_platform PUBLIC gdiplus PRIVATE shell32)
include(${CMAKE_CURRENT_LIST_DIR}/office/office.cmake)
