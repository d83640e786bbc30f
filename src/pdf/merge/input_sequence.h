#pragma once
// Opens the inputs of a merge in order. While one input is being copied, the
// next kLookahead are read and opened on helper threads, and the input
// finished before is destroyed there, so that file reading and freeing
// overlap the copying. Besides the one being copied, at most kLookahead
// documents are being opened and one is being destroyed.
//
// Each input has its own log, which its document writes into while it is
// opened on a helper and the merger goes on writing into while it copies it.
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

    // `debug` is the switch of the inputs' logs.
    InputSequence(const std::vector<std::u16string>& paths, bool debug);
    ~InputSequence();
    InputSequence(const InputSequence&) = delete;
    InputSequence& operator=(const InputSequence&) = delete;

    // The document of input `index`, with Open already called: `opened` tells
    // whether it succeeded, and `log` is the input's log. Inputs are taken in
    // order, each once; the document handed back by the previous call is
    // discarded.
    PdfDocument& Next(std::size_t index, bool& opened, MergeLog*& log);

private:
    struct Pending {
        explicit Pending(bool debug) : log(debug) {}
        std::size_t index = 0;
        MergeLog log;
        std::unique_ptr<PdfDocument> document;
        bool opened = false;
        std::thread thread;
    };
    void Start(std::size_t index, std::unique_ptr<Pending> discard);

    const std::vector<std::u16string>& paths_;
    bool debug_;
    bool helpers_ = true;
    // Opens under way, in input order. Each lives in its own heap slot, which
    // its helper thread fills.
    std::deque<std::unique_ptr<Pending>> pending_;
    std::size_t nextToStart_ = 0;
    std::unique_ptr<Pending> current_;
};

}  // namespace quillet
