#pragma once
// Opens the inputs of a merge in order. While one input is being copied, the
// next kLookahead are read and opened on helper threads, and the input
// finished before is destroyed there, so that file reading and freeing
// overlap the copying. Besides the one being copied, at most kLookahead
// documents are being opened and one is being destroyed.
//
// Opening records nothing in the merge log while debugging is off, which is
// what makes it safe on a helper thread; with debugging on, the merger opens
// every input on its own thread.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pdf/reader/pdf_document.h"

namespace quillet {

class InputSequence {
public:
    static constexpr std::size_t kLookahead = 1;

    // `helpers` false opens every input on the calling thread (used while the
    // reader's debug lines are on, so that they stay in input order).
    InputSequence(const std::vector<std::u16string>& paths, bool helpers);
    ~InputSequence();
    InputSequence(const InputSequence&) = delete;
    InputSequence& operator=(const InputSequence&) = delete;

    // The document of input `index`, with Open already called: `opened` tells
    // whether it succeeded. Inputs are taken in order, each once; the
    // document handed back by the previous call is discarded.
    PdfDocument& Next(std::size_t index, bool& opened);

private:
    struct Pending {
        std::size_t index = 0;
        std::unique_ptr<PdfDocument> document;
        bool opened = false;
        std::thread thread;
    };
    void Start(std::size_t index, std::unique_ptr<PdfDocument> discard);

    const std::vector<std::u16string>& paths_;
    bool helpers_;
    // Opens under way, in input order. Each lives in its own heap slot, which
    // its helper thread fills.
    std::deque<std::unique_ptr<Pending>> pending_;
    std::size_t nextToStart_ = 0;
    std::unique_ptr<PdfDocument> current_;
};

}  // namespace quillet
