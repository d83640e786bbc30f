# The office applications' automation on Windows: late-bound IDispatch calls
# and the Word and PowerPoint request sequences.
add_library(quillet_platform_automation STATIC
  ${CMAKE_CURRENT_LIST_DIR}/call_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/office_automation.cpp)
target_include_directories(quillet_platform_automation PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quillet_platform_automation PUBLIC quillet_platform ole32 oleaut32 uuid)
