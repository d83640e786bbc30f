# The Windows side of the image stand-ins: decoding, TIFF pages and PNG
# encoding through GDI+, JPEG headers from the frame-header scan.
target_sources(quillet_platform_image PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gdiplus_objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdiplus_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdiplus_png_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdiplus_tiff_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_header_scan.cpp)
target_link_libraries(quillet_platform_image PUBLIC gdiplus shlwapi ole32)
