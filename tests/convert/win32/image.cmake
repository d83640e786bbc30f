# The image writer of the Windows build on GDI+: the tests that need no Linux
# library (the file layout, the JPEG passthrough) and whole conversions of
# files made without Qt, libjpeg or libtiff.
set(convert_image_dir ${CMAKE_CURRENT_LIST_DIR}/../image)
quillet_add_gtest(test_convert_image
  SOURCES
    ${convert_image_dir}/pdf_structure.cpp
    ${convert_image_dir}/single_image_pdf_test.cpp
    ${convert_image_dir}/jpeg_passthrough_test.cpp
    ${convert_image_dir}/paper_layout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gdiplus_image_to_pdf_test.cpp
  LIBS quillet_convert quillet_filelist quillet_platform_image quillet_gdiplus_fixtures quillet_test_support
  LABELS convert)
target_include_directories(test_convert_image PRIVATE ${convert_image_dir})
