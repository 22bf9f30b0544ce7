// Filling the package folders and archiving them into one zip on the Desktop.
#pragma once

#include "packer/run.h"

// Names the archive, makes and fills the package folders of the components
// found and archives them. False with failureMessage set on failure.
bool assemblePackages(PackerRun* run);

// Where the server's history exports go: its package folder on the Desktop,
// or the package folder itself when there is no Desktop. False when that
// does not fit.
bool historyExportFolder(const PackageFolders& packages, char* folder);
