/*
 * Decides from the bits in found.components which packages a run makes, then derives everything
 * else from that list. planRun fills packages first and only then looks them up through
 * plannedPackage, because archived holds pointers into the vector. archiveNameOf later joins the
 * collected name parts.
 */
#include "packer/run_plan.h"

namespace {

// The tunnel's package without a server lies in the tunnel's own data
// folder, and the archive takes its folder's name.
const char* const tunnelPackageName = "Log_Tubrix";

}  // namespace

RunPlan planRun(const ComponentFolders& found, const PackageFolders& packages) {
    RunPlan plan;
    const bool server = found.components & componentServer;
    // Reserved, so that the pointers in archived stay valid as it fills.
    plan.packages.reserve(3);
    if (found.components & componentClient)
        plan.packages.push_back({PackageSource::client, PackagePlace::ownFolder, "cliente",
                                 "Cliente", found.clientDataDir, packages.clientPackageDir,
                                 packages.clientPackageName});
    if (server)
        plan.packages.push_back({PackageSource::server, PackagePlace::ownFolder, "servidor",
                                 "Servidor", found.serverDataDir, packages.serverPackageDir,
                                 packages.serverPackageName});
    if (found.components & componentTubrix) {
        // With a server the tunnel's package takes the server's name and the place insideServer,
        // so the loop below leaves it out of archived: its files travel within the server's
        // folder.
        plan.packages.push_back({PackageSource::tunnel,
                                 server ? PackagePlace::insideServer : PackagePlace::ownFolder,
                                 "Tubrix", "Tubrix", found.tubrixDataDir, packages.tubrixPackageDir,
                                 server ? packages.serverPackageName : tunnelPackageName});
        if (!server) plan.start = ArchiveStart::anewWithTunnelLogs;
    }
    for (PackageSource source :
         {PackageSource::tunnel, PackageSource::server, PackageSource::client}) {
        const PlannedPackage* package = plannedPackage(plan, source);
        if (package && package->place == PackagePlace::ownFolder) plan.archived.push_back(package);
    }
    // The tunnel adds no part here. Client and tunnel together archive two folders, yet the name
    // is the client's alone, such as "log_ZVCli_2".
    for (PackageSource source : {PackageSource::server, PackageSource::client})
        if (const PlannedPackage* package = plannedPackage(plan, source))
            plan.archiveNameParts.push_back(package->packageName);
    // Reached when neither server nor client was found, so the name is never empty.
    if (plan.archiveNameParts.empty()) plan.archiveNameParts.push_back(tunnelPackageName);
    return plan;
}

std::string archiveNameOf(const RunPlan& plan) {
    std::string name;
    for (const char* part : plan.archiveNameParts) {
        if (!name.empty()) name += '_';
        name += part;
    }
    return name;
}

// The pointer lies inside plan.packages and lasts only as long as that vector is neither grown nor
// destroyed.
const PlannedPackage* plannedPackage(const RunPlan& plan, PackageSource source) {
    for (const PlannedPackage& package : plan.packages)
        if (package.source == source) return &package;
    return nullptr;
}
