// Linux failures read as the Windows numbers the same case gives there.
// POSIX only: the Windows build makes the real calls and translates nothing.
#include <errno.h>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/posix/prefix.h"

namespace {

TEST(ErrnoTranslation, EachErrnoReadsAsItsWindowsNumber) {
    struct Row {
        int error;
        uint32_t windows;
    } rows[] = {
        {0, platform::errorSuccess},
        {ENOENT, platform::errorFileNotFound},
        {ENOTDIR, platform::errorPathNotFound},
        {EMFILE, platform::errorTooManyOpenFiles},
        {ENFILE, platform::errorTooManyOpenFiles},
        {EACCES, platform::errorAccessDenied},
        {EPERM, platform::errorAccessDenied},
        {EISDIR, platform::errorAccessDenied},
        {EBADF, platform::errorInvalidHandle},
        {ECHILD, platform::errorInvalidHandle},
        {ENOMEM, platform::errorNotEnoughMemory},
        {EXDEV, platform::errorNotSameDevice},
        {EROFS, platform::errorWriteProtect},
        {EWOULDBLOCK, platform::errorSharingViolation},
        {EBUSY, platform::errorSharingViolation},
        {ETXTBSY, platform::errorSharingViolation},
        {EOPNOTSUPP, platform::errorNotSupported},
        {EINVAL, platform::errorInvalidParameter},
        {ENOSPC, platform::errorDiskFull},
        {EDQUOT, platform::errorDiskFull},
        {ENOTEMPTY, platform::errorDirNotEmpty},
        {ENOEXEC, platform::errorBadExeFormat},
        {ENAMETOOLONG, platform::errorFilenameTooLong},
        {E2BIG, platform::errorFilenameTooLong},
        {EFBIG, platform::errorFileTooLarge},
        {EIO, platform::errorIoDevice},
        {ELOOP, platform::errorCantResolveFilename},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::posix::windowsError(row.error), row.windows) << row.error;
    // The call says which number an existing name gives: a file's or a folder's.
    EXPECT_EQ(platform::posix::windowsError(EEXIST), platform::errorFileExists);
    EXPECT_EQ(platform::posix::windowsError(EEXIST, platform::errorAlreadyExists),
              platform::errorAlreadyExists);
}

TEST(ErrnoTranslation, AnErrnoWithoutARowIsAGeneralFailure) {
    // Passed through, these would read as other Windows failures (EHOSTDOWN
    // 112 is "disk full", ESRCH 3 "path not found", EPIPE 32 a sharing violation).
    for (int error : {EHOSTDOWN, ESRCH, EPIPE, ENOTSOCK, 100000})
        EXPECT_EQ(platform::posix::windowsError(error), platform::errorGenFailure) << error;
}

TEST(ErrnoTranslation, FailedCallSetsTheTranslatedNumber) {
    errno = ENAMETOOLONG;
    platform::setLastError(0);
    EXPECT_FALSE(platform::posix::failWithErrno());
    EXPECT_EQ(platform::lastError(), platform::errorFilenameTooLong);
}

}  // namespace
