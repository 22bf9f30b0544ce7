/*
 * Prepares the process, then hands the arguments, system clock and run state to runZvZipLog.
 */
#include "common/clock.h"
#include "packer/entry.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    platform::prepareProcess();
    static PackerRun run;
    return runZvZipLog(argc, argv, systemTime, &run);
}
