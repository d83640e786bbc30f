#include "pdf/merge/unit_objects.h"

#include "pdf/syntax/pdf_syntax.h"

namespace quillet {

void UnitObjects::BeginObject() { marks_.push_back(Mark{text_.size(), ++written_, MarkKind::Object}); }

void UnitObjects::AppendReference(std::int32_t number) {
    marks_.push_back(Mark{text_.size(), number, MarkKind::Reference});
    text_.append(" 0 R");
}

void UnitObjects::AppendData(std::string&& data) {
    marks_.push_back(Mark{text_.size(), static_cast<std::int32_t>(data_.size()), MarkKind::Data});
    data_.push_back(DataPiece{std::move(data), nullptr, 0, 0});
}

void UnitObjects::AppendFileRange(std::shared_ptr<const InputFile> file, std::uint64_t offset,
                                  std::uint64_t length) {
    marks_.push_back(Mark{text_.size(), static_cast<std::int32_t>(data_.size()), MarkKind::Data});
    data_.push_back(DataPiece{{}, std::move(file), offset, length});
}

void UnitObjects::EndObject() { text_.append(kObjectEnd); }

void UnitObjects::ShrinkToFit() {
    text_.shrink_to_fit();
    marks_.shrink_to_fit();
    data_.shrink_to_fit();
}

std::size_t UnitObjects::HeldBytes() const {
    std::size_t bytes = text_.capacity() + marks_.capacity() * sizeof(Mark) + data_.capacity() * sizeof(DataPiece);
    for (const DataPiece& piece : data_) bytes += piece.bytes.capacity();
    return bytes;
}

bool UnitObjects::KeepsFileOpen() const {
    for (const DataPiece& piece : data_)
        if (piece.file) return true;
    return false;
}

}  // namespace quillet
