// The console's closing lines about the finished archive: its size and
// SHA-256, for the technician to read back to support (the manifest inside
// the archive cannot hold them).
#pragma once

#include "packer/run.h"

void reportArchiveChecksum(const ArchiveNames& archive);
