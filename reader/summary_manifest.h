// The summary's parts that the manifest alone gives: the run, what the
// bundle holds and what was left out.
#pragma once

#include <string>
#include <vector>

#include "common/manifest_records.h"
#include "reader/summary.h"

RunFacts runFactsOf(const std::vector<ManifestRecord>& records);
BundleContents contentsOf(const ManifestReading& manifest);
// The numbers the masker kept whole, all exceptions together.
uint64_t keptNumbers(const BundleContents& contents);
// The "rede" rows' names by network index; an index without a name is "rede <n>".
std::vector<std::string> networkNamesOf(const std::vector<ManifestRecord>& records);
// The components whose data folder the packer did not find: "<kind>: <path>".
std::vector<std::string> missingFoldersOf(const std::vector<ManifestRecord>& records);
