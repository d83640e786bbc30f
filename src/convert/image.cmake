# The image-to-PDF writer: the single-image PDF file, the JPEG passthrough and
# the Flate route on the image stand-ins.
target_sources(quillet_convert PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/image_to_pdf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paper_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_image_pdf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_passthrough.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flatten_to_png.cpp)
target_link_libraries(quillet_convert PRIVATE quillet_platform_image quillet_pdf_syntax)
