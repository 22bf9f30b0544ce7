// The entries a verification failed, so that the summary can mark what it
// counts from them (a log drawn by day) as not to be trusted.
#pragma once

#include <string>
#include <unordered_set>

#include "reader/bundle.h"
#include "reader/verification.h"

// The names (of the zip's entries and of the manifest's files) that begin a
// failure's line, followed by ": ", as every failure about one entry begins.
std::unordered_set<std::string> failedEntriesOf(const Bundle& bundle,
                                                const Verification& verification);
