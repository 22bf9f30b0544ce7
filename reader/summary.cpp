#include "platform/platform.h"
#include "reader/commands.h"
#include "reader/reader_status.h"

int summarizeBundleCommand(const char*) {
    platform::consoleWriteError("ZVLeitor: resumo ainda nao existe.\n");
    return readerStatusFailed;
}

int reportBundleCommand(const char*, const char*, ReplaceExisting) {
    platform::consoleWriteError("ZVLeitor: relatorio ainda nao existe.\n");
    return readerStatusFailed;
}
