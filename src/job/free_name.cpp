#include "job/free_name.h"

#include "filelist/path_helpers.h"
#include "platform/output_file.h"

namespace quillet {

PlacedFile PublishUnderFreeName(OutputFile& file, const std::u16string& wanted) {
    const std::size_t limit = FileNameLimit(PathParent(wanted));
    for (int n = 1; n <= kFreeNameCandidates; ++n) {
        std::u16string candidate = FreeNameCandidate(wanted, n, limit);
        PlaceResult placed = file.PublishNoReplace(candidate);
        if (placed.status == PlaceStatus::Done) return {candidate};
        if (placed.status != PlaceStatus::NameTaken) return {{}, placed.problem};
    }
    return {};  // every numbered name is taken
}

PlacedFile MoveToFreeName(const std::u16string& from, const std::u16string& wanted, const CancelToken& cancel) {
    ResetToUsualMode(from);  // the job folder's files are private
    const std::size_t limit = FileNameLimit(PathParent(wanted));
    for (int n = 1; n <= kFreeNameCandidates; ++n) {
        std::u16string candidate = FreeNameCandidate(wanted, n, limit);
        PlaceResult moved = RenameNoReplace(from, candidate);
        if (moved.status == PlaceStatus::Done) return {candidate};
        if (moved.status == PlaceStatus::OtherFileSystem) break;
        if (moved.status != PlaceStatus::NameTaken) return {{}, moved.problem};
    }
    // Across file systems the copy is written unnamed in the target folder,
    // so that no name shows a partial file, whatever happens meanwhile.
    InputFile source = InputFile::Open(from);
    if (!source.IsOpen()) return {{}, FileProblem::WriteFailed};
    OutputFile copy(PathParent(wanted));
    if (!copy.Open() || !copy.CopyFrom(source.Fd(), cancel)) {
        if (cancel.IsCancelled()) return {{}, FileProblem::None, true};
        return {{}, copy.Problem()};
    }
    PlacedFile placed = PublishUnderFreeName(copy, wanted);
    if (placed.Ok()) RemoveFile(from);
    return placed;
}

}  // namespace quillet
