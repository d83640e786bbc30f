# The Windows image stand-ins on GDI+, with fixtures made without Qt,
# libjpeg or libtiff.
add_library(quillet_gdiplus_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/gdiplus_fixtures.cpp)
target_include_directories(quillet_gdiplus_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quillet_gdiplus_fixtures PUBLIC quillet_image_bytes quillet_platform_image PRIVATE ZLIB::ZLIB)

quillet_add_gtest(test_platform_image_gdiplus
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gdiplus_backend_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../white_composite_test.cpp
  LIBS quillet_gdiplus_fixtures quillet_platform_image
  LABELS convert)
