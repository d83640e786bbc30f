#pragma once
// Which inputs the program understands, decided by the lower-cased extension.
#include <array>
#include <string>
#include <string_view>

namespace quillet {

enum class FileKind { Image, Word, PowerPoint, Pdf, Unsupported };

struct SupportedExtension {
    std::u16string_view extension;
    FileKind kind;
};

// The order is also the order in which a folder scan looks for the extensions.
inline constexpr std::array<SupportedExtension, 14> SupportedExtensions{{
    {u".jpg", FileKind::Image},
    {u".jpeg", FileKind::Image},
    {u".png", FileKind::Image},
    {u".bmp", FileKind::Image},
    {u".gif", FileKind::Image},
    {u".tif", FileKind::Image},
    {u".tiff", FileKind::Image},
    {u".doc", FileKind::Word},
    {u".docx", FileKind::Word},
    {u".rtf", FileKind::Word},
    {u".txt", FileKind::Word},
    {u".ppt", FileKind::PowerPoint},
    {u".pptx", FileKind::PowerPoint},
    {u".pdf", FileKind::Pdf},
}};

FileKind FileKindOf(std::u16string_view path);

}  // namespace quillet
