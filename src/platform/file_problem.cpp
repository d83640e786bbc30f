/*
 * Turns a failed file call into words for the user in two steps: an errno value becomes a
 * FileProblem, and that becomes a short reason in Chinese, which can be appended to a longer
 * message in full-width brackets. Whether the caller was reading or writing matters only in the
 * first step.
 */
#include "platform/files.h"

#include <cerrno>

namespace quillet {

std::u16string FileProblemText(FileProblem problem) {
    switch (problem) {
    case FileProblem::None: return {};
    case FileProblem::Missing: return u"无法读取文件：文件不存在";
    case FileProblem::DanglingLink: return u"无法读取文件：链接指向的文件不存在";
    case FileProblem::LinkLoop: return u"无法读取文件：符号链接循环";
    case FileProblem::NoReadPermission: return u"无法读取文件：没有读取权限";
    case FileProblem::NotRegular: return u"不是普通文件";
    case FileProblem::Unreadable: return u"无法读取文件";
    case FileProblem::DiskFull: return u"磁盘已满";
    case FileProblem::NoWritePermission: return u"没有写入权限";
    case FileProblem::ReadOnly: return u"目标位置只读";
    case FileProblem::NameTooLong: return u"文件名过长";
    // Empty like None, so WithFileProblem returns the caller's message as it came, without an
    // empty pair of brackets.
    case FileProblem::WriteFailed: return {};
    case FileProblem::ChangedWhileRead: return u"文件在转换过程中被修改";
    }
    return {};
}

std::u16string WithFileProblem(std::u16string text, FileProblem problem) {
    std::u16string reason = FileProblemText(problem);
    if (!reason.empty()) text += u"（" + reason + u"）";
    return text;
}

FileProblem FileProblemFromErrno(int error, bool writing) {
    switch (error) {
    // The same errno differs by direction: ENOENT gives Missing for a read, but WriteFailed, which
    // has no text, for a write.
    case ENOENT: case ENOTDIR: return writing ? FileProblem::WriteFailed : FileProblem::Missing;
    case ELOOP: return FileProblem::LinkLoop;
    case EACCES: case EPERM: return writing ? FileProblem::NoWritePermission : FileProblem::NoReadPermission;
    case ENXIO: case ENODEV: case EISDIR: return FileProblem::NotRegular;  // a socket, a device, a folder
    case ENOSPC: return FileProblem::DiskFull;
#ifdef EDQUOT  // the C runtime of Windows has no quotas
    case EDQUOT: return FileProblem::DiskFull;
#endif
    case EROFS: return FileProblem::ReadOnly;
    case ENAMETOOLONG: return FileProblem::NameTooLong;
    default: return writing ? FileProblem::WriteFailed : FileProblem::Unreadable;
    }
}

}  // namespace quillet
