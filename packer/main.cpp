#include "packer/entry.h"

int main(int argc, char** argv) {
    return runZvZipLog(argc, argv);
}
