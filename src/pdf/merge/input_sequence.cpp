#include "pdf/merge/input_sequence.h"

#include <system_error>

namespace quillet {
namespace {

std::unique_ptr<PdfDocument> OpenDocument(const std::u16string& path, bool& opened) {
    auto document = std::make_unique<PdfDocument>();
    opened = document->Open(path);
    return document;
}

}  // namespace

InputSequence::InputSequence(const std::vector<std::u16string>& paths, bool helper)
    : paths_(paths), helper_(helper) {}

InputSequence::~InputSequence() { Wait(); }

void InputSequence::Wait() {
    if (thread_.joinable()) thread_.join();
}

void InputSequence::Start(std::size_t index, std::unique_ptr<PdfDocument> discard) {
    pendingIndex_ = index;
    auto work = [this, index, discard = std::move(discard)]() mutable {
        if (index < paths_.size()) pending_.document = OpenDocument(paths_[index], pending_.opened);
        discard.reset();
    };
    if (helper_) {
        try {
            thread_ = std::thread(std::move(work));
            return;
        } catch (const std::system_error&) {
            helper_ = false;  // no thread to be had: carry on without one
        }
    }
    work();
}

PdfDocument& InputSequence::Next(std::size_t index, bool& opened) {
    Wait();
    if (pendingIndex_ != index || !pending_.document) {
        pending_.document = OpenDocument(paths_[index], pending_.opened);
    }
    std::unique_ptr<PdfDocument> previous = std::move(current_);
    current_ = std::move(pending_.document);
    opened = pending_.opened;
    Start(index + 1, std::move(previous));
    return *current_;
}

}  // namespace quillet
