# The Windows build (cross-built with cmake/toolchain-mingw64.cmake): no Qt,
# no pkg-config libraries; zlib from the mingw-w64 packages, linked statically.
# Test programs run under Wine with a prefix inside the build folder.
set(ZLIB_USE_STATIC_LIBS ON)
set(QUILLET_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH
    "Wine prefix the tests of the Windows build run in")
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh;${QUILLET_WINE_PREFIX}")
endif()

# Unicode Win32 functions, Windows 10 and later, and no min/max macros.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# Folders the tests are told about at compile time, as Wine sees them: the
# host's root is drive Z:.
function(quillet_windows_path out path)
  if(CMAKE_CROSSCOMPILING AND path MATCHES "^/")
    set(${out} "Z:${path}" PARENT_SCOPE)
  else()
    set(${out} "${path}" PARENT_SCOPE)
  endif()
endfunction()

# Resources (icon group, manifest, version) are compiled with windres.
enable_language(RC)

# quillet_add_version_resource(TARGET FILE_NAME DESCRIPTION): the version
# resource (Explorer's file properties) of one program, from the project's
# version.
function(quillet_add_version_resource target file_name description)
  set(QUILLET_RC_FILE_NAME "${file_name}")
  set(QUILLET_RC_DESCRIPTION "${description}")
  get_filename_component(QUILLET_RC_INTERNAL_NAME "${file_name}" NAME_WE)
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${CMAKE_SOURCE_DIR}/resources/win32/version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()
