// Which packages a run makes, decided once from the components found: each
// package's sources and folder, the order they are filled in, the order they
// go into the archive, and the archive's name. The files themselves are
// found later, by the copy: the product may rotate them meanwhile.
#pragma once

#include <string>
#include <vector>

#include "packer/run.h"

// How a package is filled: a component's logs and history files, or the
// tunnel's logs.
enum class PackageSource { client, server, tunnel };

// Whether a package goes into the archive as a folder of its own, or lies
// inside another package (the tunnel's, inside the server's).
enum class PackagePlace { ownFolder, insideServer };

struct PlannedPackage {
    PackageSource source;
    PackagePlace place;
    const char* component;    // the manifest's kind of component: "servidor", ...
    const char* label;        // the copy's progress line: "Servidor", ...
    const char* dataDir;      // the product's data folder
    const char* folder;       // the package folder it is copied into
    const char* packageName;  // the name the manifest gives it in the archive
};

// How the run treats an older archive of its name.
enum class ArchiveStart {
    addToEarlier,
    // The tunnel alone (without a server) makes its archive anew when it
    // found logs to pack.
    anewWithTunnelLogs,
};

struct RunPlan {
    RunPlan() = default;
    // Moved, never copied: archived points into packages.
    RunPlan(RunPlan&&) = default;
    RunPlan& operator=(RunPlan&&) = default;
    RunPlan(const RunPlan&) = delete;
    RunPlan& operator=(const RunPlan&) = delete;

    // In the order they are filled and recorded: client, server, tunnel.
    std::vector<PlannedPackage> packages;
    // The packages of a folder of their own, in the order they go into the
    // archive: the tunnel's (without a server), the server's, the client's.
    std::vector<const PlannedPackage*> archived;
    // The archive's name (archiveNameOf): these names joined by "_".
    std::vector<const char*> archiveNameParts;
    ArchiveStart start = ArchiveStart::addToEarlier;
};

// The plan of the components in found, with the folders and names in
// packages (which must outlive it; it points into them).
RunPlan planRun(const ComponentFolders& found, const PackageFolders& packages);

// The archive's name without ".zip", such as "log_ZVSERV_12_log_ZVCli_443".
std::string archiveNameOf(const RunPlan& plan);

// The planned package filled from source; null when the run makes none.
const PlannedPackage* plannedPackage(const RunPlan& plan, PackageSource source);
