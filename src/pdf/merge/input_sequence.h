#pragma once
// Opens the inputs of a merge one after the other. While one input is being
// copied, the next one is read and opened on a helper thread, and the input
// finished before is destroyed there, so file reading and freeing overlap
// the copying. At most two documents are alive at a time.
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pdf/reader/pdf_document.h"

namespace quillet {

class InputSequence {
public:
    // `helper` false opens every input on the calling thread (used while the
    // reader's debug lines are on, so that they stay in input order).
    InputSequence(const std::vector<std::u16string>& paths, bool helper);
    ~InputSequence();
    InputSequence(const InputSequence&) = delete;
    InputSequence& operator=(const InputSequence&) = delete;

    // The document of input `index` (inputs are taken in order, each once),
    // with Open already called: `opened` tells whether it succeeded. The
    // document handed back by the previous call is discarded.
    PdfDocument& Next(std::size_t index, bool& opened);

private:
    struct Slot {
        std::unique_ptr<PdfDocument> document;
        bool opened = false;
    };
    void Start(std::size_t index, std::unique_ptr<PdfDocument> discard);
    void Wait();

    const std::vector<std::u16string>& paths_;
    bool helper_;
    std::thread thread_;
    Slot pending_;             // filled by the helper for input pendingIndex_
    std::size_t pendingIndex_ = static_cast<std::size_t>(-1);
    std::unique_ptr<PdfDocument> current_;
};

}  // namespace quillet
