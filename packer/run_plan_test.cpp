#include "packer/run_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bounded.h"

namespace {

// Each set of components: the packages archived as folders of their own, in
// their order, the archive's name, and whether the archive is made anew.
TEST(RunPlan, EachComponentSetArchivesItsFoldersInOrder) {
    PackageFolders packages;
    copyBounded(packages.serverPackageDir, pathCapacity, "D\\log_ZVSERV_1");
    copyBounded(packages.clientPackageDir, pathCapacity, "D\\log_ZVCli_2");
    copyBounded(packages.tubrixPackageDir, pathCapacity, "T\\Log_Tubrix");
    copyBounded(packages.serverPackageName, pathCapacity, "log_ZVSERV_1");
    copyBounded(packages.clientPackageName, pathCapacity, "log_ZVCli_2");
    const struct {
        uint32_t components;
        std::vector<std::string> archived;
        std::string archiveName;
        ArchiveStart start;
    } cases[] = {
        {componentServer, {"D\\log_ZVSERV_1"}, "log_ZVSERV_1", ArchiveStart::addToEarlier},
        {componentServer | componentClient | componentTubrix,
         {"D\\log_ZVSERV_1", "D\\log_ZVCli_2"},
         "log_ZVSERV_1_log_ZVCli_2",
         ArchiveStart::addToEarlier},
        {componentClient | componentTubrix,
         {"T\\Log_Tubrix", "D\\log_ZVCli_2"},
         "log_ZVCli_2",
         ArchiveStart::anewWithTunnelLogs},
        {componentTubrix, {"T\\Log_Tubrix"}, "Log_Tubrix", ArchiveStart::anewWithTunnelLogs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archiveName);
        ComponentFolders found;
        found.components = c.components;
        const RunPlan plan = planRun(found, packages);
        std::vector<std::string> archived;
        for (const PlannedPackage* package : plan.archived) archived.push_back(package->folder);
        EXPECT_EQ(archived, c.archived);
        EXPECT_EQ(archiveNameOf(plan), c.archiveName);
        EXPECT_EQ(plan.start, c.start);
        // The tunnel's package with a server lies inside the server's, and is named after it.
        const PlannedPackage* tunnel = plannedPackage(plan, PackageSource::tunnel);
        if (tunnel && (c.components & componentServer)) {
            EXPECT_STREQ(tunnel->packageName, "log_ZVSERV_1");
        }
    }
}

}  // namespace
