# The Linux side of the image stand-ins.
#
# The Qt code is a module of its own, loaded on first use, so that programs
# that never decode pixels do not pay for loading Qt (see qt_decoder_api.h).
include(GNUInstallDirs)
# Routes libpng's and libtiff's own messages away from standard error; linked
# into every binary that has Qt decode images (see quiet_codec_messages.cpp).
add_library(quillet_quiet_codec_messages OBJECT quiet_codec_messages.cpp)
set_target_properties(quillet_quiet_codec_messages PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(quillet_quiet_codec_messages PUBLIC PkgConfig::TIFF ${CMAKE_DL_LIBS})

add_library(quillet_image_qt MODULE qt_decoder_module.cpp tiff_single_page.cpp white_composite.cpp)
target_include_directories(quillet_image_qt PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../..)
target_link_libraries(quillet_image_qt PRIVATE Qt6::Gui quillet_quiet_codec_messages)
set_target_properties(quillet_image_qt PROPERTIES
  OUTPUT_NAME quillet-image-qt
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

target_sources(quillet_platform_image PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decode_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiff_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiff_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiff_resolution.cpp)
target_link_libraries(quillet_platform_image
  PUBLIC ${CMAKE_DL_LIBS}
  PRIVATE JPEG::JPEG PkgConfig::DEFLATE PkgConfig::TIFF)
# Installed programs find the module in the library folder's quillet/,
# relative to their own folder; programs in the build tree find it where the
# build put it. On a multiarch system (Debian) that is the architecture's
# library folder, where Debian keeps private libraries, whatever the prefix.
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(QUILLET_IMAGE_MODULE_DIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/quillet")
else()
  set(QUILLET_IMAGE_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/quillet")
endif()
file(RELATIVE_PATH module_folder_from_bin "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_PREFIX}/${QUILLET_IMAGE_MODULE_DIR}")
target_compile_definitions(quillet_platform_image PRIVATE
  QUILLET_IMAGE_MODULE_FROM_BIN="${module_folder_from_bin}"
  QUILLET_IMAGE_MODULE_PATH="$<TARGET_FILE:quillet_image_qt>")
add_dependencies(quillet_platform_image quillet_image_qt)
install(TARGETS quillet_image_qt LIBRARY DESTINATION ${QUILLET_IMAGE_MODULE_DIR})
