#include "platform/platform.h"
#include "reader/commands.h"
#include "reader/reader_status.h"
#include "reader/verification.h"

Verification verifyBundle(const Bundle&, ReaderWorkFolder&, const char*) {
    Verification verification;
    verification.status = readerStatusFailed;
    verification.lines.push_back({CheckResult::fail, "verificacao ainda nao existe"});
    return verification;
}

int verifyBundleCommand(const char*, const char*) {
    platform::consoleWriteError("ZVLeitor: verificar ainda nao existe.\n");
    return readerStatusFailed;
}
