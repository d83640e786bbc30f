#pragma once
// Keeps reads of mapped input files from ending the process (POSIX).
//
// A file that another program shortens while it is mapped leaves the pages
// past its new end without bytes, and the system stops whoever reads one
// with SIGBUS. For a guarded view the guard's signal handler turns the page
// that failed, and the rest of the view after it, into zero bytes and notes
// the failure: the read goes on, and the view's owner learns that the bytes
// it read are not the file's. A SIGBUS for any other address, or one sent by
// a program, goes on to the handler that was there before, or ends the
// process as it would have without the guard.
#include <cstddef>

namespace quillet::mapping_guard {

// Guards the `size` bytes of a view from `view` on. False when the guard
// cannot be set up, or guards as many views as it can already: such a view
// must not be read (the caller reads the file instead).
bool Guard(const void* view, std::size_t size);
// True once a read of the guarded view found its bytes gone.
bool Failed(const void* view);
// Stops guarding the view; called before it is unmapped.
void Release(const void* view);

}  // namespace quillet::mapping_guard
