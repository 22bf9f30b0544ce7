// Room on the Desktop's disk, looked at before it is needed: for the copies
// and an archive as large as they are (the archiver may not compress), and
// for each archiver run.
#pragma once

#include <cstdint>

#include "packer/run.h"

// Adds up what the run will copy, prints it, and checks the free space of
// the Desktop's disk against twice that and the bytes an older archive of
// the run's name needs beside it. False, with failureMessage set, when it is
// short; nothing has been copied then.
bool checkRoomForCopies(PackerRun* run, const char* desktop, uint64_t earlierBytes);

// Whether the disk of folder has bytesNeeded free; *freeBytes gets what is
// free. True when the free space cannot be read (the run finds out then).
bool roomOnDisk(const char* folder, uint64_t bytesNeeded, uint64_t* freeBytes);

// The largest file the Desktop's file system holds, set in the run's copy
// session before anything is counted or copied: 4 GiB less a byte on FAT32
// (and the older FATs), no limit on any other or when it cannot be told.
void limitCopiesToDesktop(CopySession* copies, const char* desktop);

// Megabytes for people, rounded up.
uint64_t megabytes(uint64_t bytes);
