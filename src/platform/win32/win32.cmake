# The Windows implementations of the platform's file functions.
target_sources(quillet_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/win32_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/handle_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mapped_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spill_file.cpp)
