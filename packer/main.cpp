#include "packer/entry.h"

int main(int argc, char** argv) {
    static PackerRun run;
    return runZvZipLog(argc, argv, &run);
}
