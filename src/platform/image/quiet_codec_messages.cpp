// libpng and libtiff print their own messages on standard error unless the
// program routes them elsewhere. Qt's PNG reader sets no error callback, and
// Qt's TIFF plugin leaves libtiff's process-wide handlers alone, so a damaged
// image would put "libpng error: …" or "TIFFReadDirectory: Warning, …" on the
// terminal next to our own report of the same file. The converter already
// says in its own words that an image cannot be decoded, so these messages
// are routed into handlers that drop them.
#include <dlfcn.h>
#include <tiffio.h>

namespace {

// libpng's types, kept opaque: the module calls libpng only through the
// functions looked up below, so it needs neither its headers nor a link to it.
struct PngStruct;
using PngMessageFn = void (*)(PngStruct*, const char*);
using PngSetErrorFnFn = void (*)(PngStruct*, void*, PngMessageFn, PngMessageFn);
using PngLongjmpFn = void (*)(PngStruct*, int);

// Ends the read as libpng's own error callback does (its longjmp back into
// the reader, which then fails), without printing anything.
void QuietPngError(PngStruct* png, const char*) {
    static const auto longjmp = reinterpret_cast<PngLongjmpFn>(::dlsym(RTLD_DEFAULT, "png_longjmp"));
    if (longjmp) longjmp(png, 1);
}

void DropTiffMessage(const char*, const char*, va_list) {}

struct QuietTiff {
    QuietTiff() {
        TIFFSetErrorHandler(DropTiffMessage);
        TIFFSetWarningHandler(DropTiffMessage);
    }
} quietTiff;

}  // namespace

// Stands in front of libpng's png_set_error_fn: the module is searched before
// libpng when the symbols of the Qt it loads are bound. Every call is passed
// on, with the quiet error callback where the caller gives none.
extern "C" __attribute__((visibility("default"))) void png_set_error_fn(PngStruct* png, void* errorPointer,
                                                                         PngMessageFn errorFn,
                                                                         PngMessageFn warningFn) {
    static const auto next = reinterpret_cast<PngSetErrorFnFn>(::dlvsym(RTLD_NEXT, "png_set_error_fn", "PNG16_0"));
    if (next) next(png, errorPointer, errorFn ? errorFn : QuietPngError, warningFn);
}
