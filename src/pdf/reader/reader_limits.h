#pragma once
// Every limit the reader puts on hostile input, in one place. Each holds on
// every path, the rebuild of a damaged file included: no input can exhaust
// the stack or memory, loop, or cost more than time linear in its size.
#include <cstdint>

namespace quillet {

// Every document may inflate at most this many bytes in all; past it an
// inflation fails as if the data were corrupt, so a small hostile file cannot
// exhaust memory.
inline constexpr std::uint64_t kDecodeBudgetBytes = 1ull << 30;

// Object syntax read per document (indirect objects, objects inside object
// streams, stream data) is limited to this many bytes plus 16 times the file
// and decoded sizes; past it reads fail as if the object were unreadable.
// Honest files read each byte a few times at most (objects released from the
// cache and read again count again); overlapping objects of a hostile file
// (thousands of headers inside one unterminated string) would otherwise cost
// quadratic time and memory.
inline constexpr std::uint64_t kParseBudgetBaseBytes = 64ull << 20;

// At most this many cross-reference entries per document, rows per
// cross-reference stream and header pairs per object stream: the largest
// number of indirect objects a PDF file may hold, plus one.
inline constexpr std::int64_t kMaxObjectCount = 1 << 23;

// Object resolutions nest (a stream's Length, an object stream's container, a
// DecodeParms reference); deeper nesting than this resolves to Null.
inline constexpr int kMaxResolveNesting = 32;

// Arrays and dictionaries nested deeper than this are not built: the value
// that crosses the limit reads as null and parsing goes on after it, so no
// input can exhaust the stack.
inline constexpr int kMaxNestingDepth = 256;

// A chain of cross-reference sections (through "Prev") longer than this is
// taken as damage. Files edited many times have hundreds of sections; a chain
// that long is only built to make a reader work.
inline constexpr int kMaxXrefSections = 10000;

// Rows of cross-reference data read or scored per document, over the whole
// chain; past it a section fails (and the file is rebuilt by scanning). A
// small stream can decode to tens of thousands of rows, and a long chain of
// them would otherwise cost minutes; honest files, even with millions of
// objects and a few revisions, stay well below.
inline constexpr std::uint64_t kXrefRowBudget = std::uint64_t{1} << 25;

// "%PDF-" is looked for in this many first bytes of a file.
inline constexpr std::uint64_t kHeaderSearchBytes = 1024;

// When a damaged file is rebuilt, at most this many "trailer" keywords (from
// the end of the file) are tried for a dictionary that reads.
inline constexpr int kMaxTrailerCandidates = 64;

// At most this many lines about tolerated damage per document go to the log.
inline constexpr int kMaxDamageNotes = 20;

}  // namespace quillet
