#include "platform/platform.h"
#include "reader/commands.h"
#include "reader/reader_status.h"

int verifyBundleCommand(const char*, const char*) {
    platform::consoleWriteError("ZVLeitor: verificar ainda nao existe.\n");
    return readerStatusFailed;
}
