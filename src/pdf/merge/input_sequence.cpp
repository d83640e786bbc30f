#include "pdf/merge/input_sequence.h"

#include <system_error>

namespace quillet {

InputSequence::InputSequence(const std::vector<std::u16string>& paths, bool debug)
    : paths_(paths), debug_(debug) {}

InputSequence::~InputSequence() {
    for (auto& pending : pending_)
        if (pending->thread.joinable()) pending->thread.join();
}

void InputSequence::Start(std::size_t index, std::unique_ptr<Pending> discard) {
    auto slot = std::make_unique<Pending>(debug_);
    slot->index = index;
    Pending* target = slot.get();
    auto work = [this, target, discard = std::move(discard)]() mutable {
        try {
            target->document = std::make_unique<PdfDocument>(target->log);
            target->opened = target->document->Open(paths_[target->index]);
        } catch (...) {
            // Out of memory on the helper: the input is opened again when it
            // is asked for, on the merging thread.
            target->document.reset();
            target->log.Clear();
        }
        discard.reset();
    };
    if (helpers_) {
        try {
            target->thread = std::thread(std::move(work));
        } catch (const std::system_error&) {
            helpers_ = false;  // no thread to be had: carry on without one
        }
    }
    // Without a helper the input is opened when it is asked for.
    pending_.push_back(std::move(slot));
}

PdfDocument& InputSequence::Next(std::size_t index, bool& opened, MergeLog*& log) {
    // Keep the window of opens under way full, the finished document going
    // to the first new helper to be destroyed there.
    std::unique_ptr<Pending> previous = std::move(current_);
    if (nextToStart_ <= index) nextToStart_ = index;
    while (nextToStart_ < paths_.size() && nextToStart_ <= index + kLookahead) {
        Start(nextToStart_++, std::move(previous));
        previous.reset();
    }
    while (!pending_.empty() && pending_.front()->index < index) {
        if (pending_.front()->thread.joinable()) pending_.front()->thread.join();
        pending_.pop_front();
    }
    current_ = std::move(pending_.front());
    pending_.pop_front();
    Pending& slot = *current_;
    if (slot.thread.joinable()) slot.thread.join();
    if (!slot.document) {
        slot.document = std::make_unique<PdfDocument>(slot.log);
        slot.opened = slot.document->Open(paths_[index]);
    }
    opened = slot.opened;
    log = &slot.log;
    return *slot.document;
}

}  // namespace quillet
