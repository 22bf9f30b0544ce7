// The collection manifest: what a run took, what it could not take and why,
// the history exports and the archiver runs. It goes into the archive's root
// as ZVZipLog_Manifesto.txt, a Windows-1252 table with TAB-separated columns
// and CR LF line ends, so that it reads in a text editor and loads into a
// spreadsheet. A run that fails writes it into the package folders it keeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/card_mask.h"
#include "common/clock.h"
#include "common/manifest_records.h"
#include "history/masked_files.h"

// Whether the file at path is a manifest the kit wrote: it begins with the
// manifest's header line.
bool isKitManifest(const char* path);

// Why a file or folder was not taken.
// tooLarge: larger than the Desktop's file system holds in one file (error
// 223). nameNotInCodePage: a name the system lists but cannot open, as it
// holds a character the ANSI code page cannot.
enum class Omission {
    locked,
    accessDenied,
    pathTooLong,
    notOrdinary,
    copyFailed,
    folderMissing,
    tooLarge,
    nameNotInCodePage
};

// The reason a Windows error number stands for when a file could not be taken.
Omission omissionFor(uint32_t error);

// The manifest of one run, owned by the run (PackerRun) and handed to each
// step that records into it.
class Manifest {
  public:
    // Starts the record: the program version and the kit's, the command line
    // as given, the start time, the computer name, the system and, on Linux,
    // the Wine prefix. The
    // record's later times are taken from now too.
    void begin(int argc, char** argv, TimeSource now);
    // The period's first and last day.
    void period(int firstDay, int firstMonth, int firstYear, int lastDay, int lastMonth,
                int lastYear);
    // A component found: its kind, data folder and package name.
    void component(const char* kind, const char* dataFolder, const char* packageName);
    // A payment network's name by a history record's network index; nothing
    // is recorded for an empty name.
    void network(unsigned index, const char* name);
    // A registry setting (key and value name) whose text names an environment
    // variable the machine lacks: it stays as written, %NAME% and all.
    void unexpandedSetting(const char* setting, const char* value);
    // A file copied into a package: where the copy lies (its entry in the
    // archive is formed from that), its size, the CRC-32 of its bytes (the
    // detail "crc32=..."), its time of last write, and its source.
    void taken(const char* copyPath, uint64_t size, uint32_t crc, int64_t lastWriteTime,
               const char* source);
    // What the masker replaced in a copy (or an export), which way
    // (masked_files.h) and what it kept whole by an exception; nothing is
    // recorded when it did neither. The row's detail gives " modo=" and the
    // way's name: "historico" (by the history file's elements), "exportacao"
    // (by the export's columns) or "texto", then the numbers kept by each
    // exception (manifestMaskedDetail).
    void masked(const char* copyPath, const CardMaskCounts& counts, MaskWay way);
    // The way the copy's own name gives (maskWayFor).
    void masked(const char* copyPath, const CardMaskCounts& counts);
    // Card numbers masked in the run (a track counts as one) and in how many
    // files; a file where numbers were only kept whole is not one of them.
    uint64_t maskedCards(uint32_t* files) const;
    // An entry that the archive held before this run (it is added to, not
    // replaced): its name as Windows-1252 text and its size.
    void earlierEntry(const char* name, uint64_t size);
    // How many of those the run leaves as they were: not replaced by an entry
    // of the same name (a copy, an export, a folder it adds again or the manifest).
    uint32_t earlierEntriesKept() const;
    // An older archive of the run's name that is not part of this bundle: set
    // aside on the Desktop under setAsideName, left unchanged, and why.
    void earlierSetAside(const char* setAsideName, const char* why);
    // A file or folder left out; error is the Windows error number.
    void notTaken(const char* path, Omission reason, uint32_t error);
    // A history export: the history file, the export written, how many records
    // it holds and how the walk ended.
    void historyExport(const char* source, const char* exportPath, uint32_t records,
                       const char* ending);
    // One archiver run: its arguments and exit code (-1 when it did not start).
    void archiverRun(const char* const* arguments, int count, int64_t exitCode);
    // The run that adds the manifest itself, entered before it starts, with
    // exit code 0: the manifest stays in the archive only when that run ends
    // so; otherwise a second run replaces it with the run as it ended.
    void archiverRunAhead(const char* const* arguments, int count);
    // The archiver's limits the run uses, and a setting of them that it ignored.
    void archiverLimits(const char* text);
    // A clock that looks wrong, and why it looks so.
    void clock(const char* text);
    // The report the last archiver run wrote (Windows-1252), one row per line.
    void archiverOutput(const char* text);
    // How many files and folders were left out, and the first of them with its
    // reason, for the console's closing line. first is empty when none.
    uint32_t omissions(char* first, uint32_t capacity) const;
    // The same for the files alone (not a folder that is missing, nor an
    // entry that is no file): what the archive lacks, for the outcome box.
    uint32_t filesLeftOut(char* first, uint32_t capacity) const;
    // A package folder whose contents are named by their entry in the archive:
    // the folder's own name and what lies below it.
    void packageRoot(const char* packageFolder);
    // Writes the manifest (with the end time) to path. False when it could not be written.
    bool write(const char* path) const;

  private:
    // A record whose entry is only known once the package roots are: the
    // copy's path is turned into its archive entry when the manifest is written.
    struct Line {
        ManifestKind kind;
        std::string path;  // a path on the machine, or already the entry text
        bool isPath;
        std::string size, date, source, detail, error;
    };
    void runLine(const char* name, const std::string& value);
    std::string entryOf(const std::string& path) const;
    bool replacedByThisRun(const std::string& earlier) const;

    TimeSource now_ = systemTime;
    std::vector<Line> lines_;
    std::vector<std::string> roots_;
    uint32_t omissions_ = 0;
    std::string firstOmission_;
    uint32_t filesLeftOut_ = 0;
    std::string firstFileLeftOut_;
    uint64_t maskedCards_ = 0;
    uint32_t maskedFiles_ = 0;
};
