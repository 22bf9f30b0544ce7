// SQLite's files through the platform layer. The kit's paths are Windows-1252
// texts that only the platform layer opens right on both systems (on Linux it
// finds C:\ in the Wine prefix, which SQLite's own unix layer cannot; on
// Windows it opens them as the ANSI text they are, where SQLite's own win32
// layer would read them as UTF-8), so SQLite is built without a layer of its
// own and gets this one.
//
// Locking is the file's share mode: the catalogue and its journal are opened
// sharing nothing, so a second program that opens the same catalogue waits
// (busyMilliseconds) and then fails with a sharing violation, and the
// connection runs in SQLite's exclusive locking mode, which keeps a WAL's
// index in memory. Temporary files go to the given folder and are deleted on
// close.
#pragma once

#include <cstdint>
#include <string>

#include "sqlite3.h"

class CatalogueVfs {
  public:
    CatalogueVfs(const std::string& temporaryFolder, uint32_t busyMilliseconds);
    ~CatalogueVfs();
    CatalogueVfs(const CatalogueVfs&) = delete;
    CatalogueVfs& operator=(const CatalogueVfs&) = delete;

    // The name to open a database with (sqlite3_open_v2's last argument).
    const char* name() const { return name_.c_str(); }
    // The platform's error of the last open that failed; 0 when none did.
    uint32_t lastOpenError() const { return lastOpenError_; }

    // The layer's own, for its functions.
    const std::string& temporaryFolder() const { return temporaryFolder_; }
    uint32_t busyMilliseconds() const { return busyMilliseconds_; }
    void noteOpenError(uint32_t error) { lastOpenError_ = error; }
    unsigned nextTemporary() { return ++temporaries_; }

  private:
    sqlite3_vfs vfs_{};
    std::string name_;
    std::string temporaryFolder_;
    uint32_t busyMilliseconds_;
    uint32_t lastOpenError_ = 0;
    unsigned temporaries_ = 0;
};
