// Linux failures as Windows last-error numbers: the one translation, made at
// the door. Each row gives what the Windows call for the same case leaves; an
// errno without a row is a general failure, never passed through, since its
// number means something else on Windows (EIO is 5, "access denied", there).
#include <errno.h>

#include "platform/platform.h"
#include "platform/posix/prefix.h"

namespace platform::posix {

namespace {

struct ErrnoRow {
    int error;
    uint32_t windows;
};

// EEXIST is not here: its number depends on the call (windowsError's existsCode).
constexpr ErrnoRow errnoRows[] = {
    {0, errorSuccess},
    {ENOENT, errorFileNotFound},
    // A folder on the way is a file: Windows finds no such path.
    {ENOTDIR, errorPathNotFound},
    {EMFILE, errorTooManyOpenFiles},
    {ENFILE, errorTooManyOpenFiles},
    {EACCES, errorAccessDenied},
    {EPERM, errorAccessDenied},
    // Opening a folder as a file is refused as access to it.
    {EISDIR, errorAccessDenied},
    {EBADF, errorInvalidHandle},
    // waitpid: the child is no longer ours to wait for, as a process handle that is gone.
    {ECHILD, errorInvalidHandle},
    {ENOMEM, errorNotEnoughMemory},
    {EXDEV, errorNotSameDevice},
    // A medium mounted read-only, as a write-protected disk.
    {EROFS, errorWriteProtect},
    // Another holder's lock (flock) and a running program's file being written.
    {EWOULDBLOCK, errorSharingViolation},
    {EBUSY, errorSharingViolation},
    {ETXTBSY, errorSharingViolation},
    {EOPNOTSUPP, errorNotSupported},
    {EINVAL, errorInvalidParameter},
    {ENOSPC, errorDiskFull},
    {EDQUOT, errorDiskFull},
    {ENOTEMPTY, errorDirNotEmpty},
    // Not a program this system can start ("is not a valid Win32 application").
    {ENOEXEC, errorBadExeFormat},
    // A name or a command line past the system's limit.
    {ENAMETOOLONG, errorFilenameTooLong},
    {E2BIG, errorFilenameTooLong},
    {EFBIG, errorFileTooLarge},
    {EIO, errorIoDevice},
    // Links that lead round in a circle: Windows cannot resolve the name either.
    {ELOOP, errorCantResolveFilename},
};

}  // namespace

uint32_t windowsError(int error, uint32_t existsCode) {
    if (error == EEXIST) return existsCode;
    for (const ErrnoRow& row : errnoRows)
        if (row.error == error) return row.windows;
    return errorGenFailure;
}

bool failWithErrno(uint32_t existsCode) {
    setLastError(windowsError(errno, existsCode));
    return false;
}

}  // namespace platform::posix
