// What one run of the packer knows, gathered in one place: the components
// found, the package folders and names, the period, the archive and result
// names, the failure message, the manifest and the copying. Each step takes the parts it uses.
#pragma once

#include <cstdint>
#include <vector>

#include "common/clock.h"
#include "common/paths.h"
#include "common/retry_open.h"
#include "history/history_export.h"
#include "packer/archive_check.h"
#include "packer/calendar.h"
#include "packer/manifest.h"
#include "packer/selection.h"

enum : uint32_t {
    componentServer = 1,
    componentClient = 2,
    componentTubrix = 8,
};

// Which Zelvo components are installed and where their files are.
struct ComponentFolders {
    uint32_t components = 0;
    char serverDataDir[pathCapacity] = "";
    char clientDataDir[pathCapacity] = "";
    char tubrixDataDir[pathCapacity] = "";
};

// The package folders of the run and the names they carry.
struct PackageFolders {
    // Whether they lie on the Desktop, where a leftover of an earlier run is
    // replaced; elsewhere nothing is replaced.
    bool onDesktop = false;
    char serverPackageDir[pathCapacity] = "";
    char clientPackageDir[pathCapacity] = "";
    char tubrixPackageDir[pathCapacity] = "";
    char serverPackageName[pathCapacity] = "";
    char clientPackageName[pathCapacity] = "";
};

struct ArchiveNames {
    // The archive's file name without ".zip", such as "log_ZVSERV_12_log_ZVCli_443".
    char archiveName[pathCapacity] = "";
    // The archive's path on the Desktop without ".zip".
    char archiveBase[pathCapacity] = "";
    // Why the last archiver run failed, for the error box; empty after a success.
    char archiverFailure[pathCapacity + 160] = "";
    // Whether the failed run's temporary file of the archive was deleted, for the box.
    bool temporaryRemoved = false;
    // A folder of the run's own on the Desktop, for the manifest that goes
    // into the archive and the archiver's report; empty when none was made.
    char workFolder[pathCapacity] = "";
    // The wait while another program holds one of the run's own files.
    RetrySleep retrySleep = sleepWhileHeld;
};

// BenchMark names its result file after its own start, which may fall after
// midnight: the names of today and of the day after.
struct BenchmarkResultNames {
    char benchmarkResultName[pathCapacity] = "";
    char benchmarkNextDayResultName[pathCapacity] = "";
    // Where BenchMark worked and left its result: empty for the current
    // folder, the user's temporary folder when the current one refuses writing.
    char benchmarkFolder[pathCapacity] = "";
};

// An archive of the run's name that was on the Desktop before the run.
enum class EarlierArchiveState { none, kept, setAside };
struct EarlierArchive {
    EarlierArchiveState state = EarlierArchiveState::none;
    // Its copy in the work folder, put back when the run fails.
    char savedCopy[pathCapacity] = "";
    // Where it was set aside on the Desktop, holding card numbers in clear.
    char setAsidePath[pathCapacity] = "";
    // Its entries as its scan read them, for the manifest.
    std::vector<ZipEntry> entries;
};

struct PackerRun {
    // Where the run takes "now" from: today, the period's default and the
    // manifest's times.
    TimeSource now = systemTime;
    ComponentFolders found;
    PackageFolders packages;
    // Payment-network names by a history record's network index.
    ApplicationNames applicationNames = {};
    CollectionPeriod period;
    ArchiveNames archive;
    BenchmarkResultNames results;
    EarlierArchive earlier;
    // The error box's text when the run fails.
    char failureMessage[2 * pathCapacity] = "";
    // A line for the final box when the clock looks wrong; empty otherwise.
    char clockWarning[2 * pathCapacity] = "";
    // What the run took, left out and ran, for the archive and the console.
    Manifest manifest;
    // The copying's progress line and whether it met a full disk.
    CopySession copies;
};
