# Image writer tests: the single-image PDF layout, the JPEG passthrough and
# whole conversions checked by qpdf and rendered by poppler and MuPDF.
quillet_add_gtest(test_convert_image
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/image/pdf_structure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image/pdf_inspect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image/single_image_pdf_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image/jpeg_passthrough_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image/image_to_pdf_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image/image_display_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image/paper_layout_test.cpp
  LIBS quillet_convert quillet_filelist quillet_platform_image quillet_image_fixtures quillet_test_support
  LABELS convert)
target_include_directories(test_convert_image PRIVATE ${CMAKE_CURRENT_LIST_DIR}/image)

# Images through the whole job: merging and the summary's remarks.
quillet_add_gtest(test_convert_image_job
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/image/pdf_structure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image/pdf_inspect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image/image_job_test.cpp
  LIBS quillet_job quillet_image_fixtures quillet_test_support
  LABELS convert)
target_include_directories(test_convert_image_job PRIVATE ${CMAKE_CURRENT_LIST_DIR}/image)
