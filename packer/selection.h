// Which files of a component go into its package: the logs of each day of the
// period, a few files that do not depend on the day, the history files, and
// the tunnel's logs. Files are only copied, never overwritten.
#pragma once

enum class ComponentKind { server, client };

// Copies every entry that pattern matches from sourcePrefix (a folder path
// ending in a backslash) into destinationFolder. 1 when the pattern matched
// anything, 0 when it matched nothing.
int copyMatchingFiles(const char* sourcePrefix, const char* destinationFolder, const char* pattern);

// The logs of every day of the period, newest first, then the PPfnc_ logs.
// For the server, the history export runs afterwards.
int selectPeriodLogs(const char* sourceFolder, ComponentKind kind, const char* destinationFolder);
int copyHistoryFiles(const char* sourceFolder, const char* destinationFolder);
int copyTubrixLogs(const char* sourceFolder, const char* destinationFolder);
