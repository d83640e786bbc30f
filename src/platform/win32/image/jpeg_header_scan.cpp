// A JPEG's size and components from the frame header a plain marker scan
// finds: GDI+ reads no header without decoding, and the passthrough checks
// the same frame header again before it embeds the file.
#include "platform/image/jpeg_frame.h"
#include "platform/image/jpeg_header.h"

namespace quillet {

bool ReadJpegHeader(std::string_view bytes, JpegHeader& header) {
    header = JpegHeader{};
    const JpegFrame frame = ScanJpegFrame(bytes);
    if (!frame.found || frame.columns == 0 || frame.lines == 0 || frame.components < 1 || frame.components > 4)
        return false;
    header.width = static_cast<int>(frame.columns);
    header.height = static_cast<int>(frame.lines);
    header.components = static_cast<int>(frame.components);
    return true;
}

}  // namespace quillet
