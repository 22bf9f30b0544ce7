// ZVLeitor's three commands, each given a bundle's Windows path. They write
// to the console, and relatorio its page, and nothing else; each returns a
// ReaderStatus.
#pragma once

// verificar: whether the bundle is whole and holds no card number in clear.
// expectedSha256 is what the technician read out (case and blanks ignored),
// or null.
int verifyBundleCommand(const char* bundlePath, const char* expectedSha256);

// resumo: what an analyst reads first, red flags first.
int summarizeBundleCommand(const char* bundlePath);

// relatorio: the summary as one offline page at pagePath, or beside the
// bundle when pagePath is null; an existing file is replaced only when
// replaceExisting says so.
enum class ReplaceExisting { no, yes };
int reportBundleCommand(const char* bundlePath, const char* pagePath, ReplaceExisting replace);
