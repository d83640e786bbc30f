#include "platform/image/jpeg_header.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace quillet {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return;
// this one jumps back to ReadJpegHeader. Warnings are dropped.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr, int) {}
void OnOutput(j_common_ptr) {}

}  // namespace

bool ReadJpegHeader(std::string_view bytes, JpegHeader& header) {
    header = JpegHeader{};
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return false;
    // Only trivially destructible objects live between setjmp and longjmp.
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.base.output_message = OnOutput;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    if (ok) {
        header.width = static_cast<int>(info.image_width);
        header.height = static_cast<int>(info.image_height);
        header.components = info.num_components;
        ok = header.width > 0 && header.height > 0;
    }
    jpeg_destroy_decompress(&info);
    return ok;
}

}  // namespace quillet
