// resumo and relatorio: the bundle opened, verified and summed up, then
// shown on the console or drawn as one page.
#include <string>

#include "common/paths.h"
#include "platform/platform.h"
#include "reader/commands.h"
#include "reader/page_file.h"
#include "reader/reader_status.h"
#include "reader/report_page.h"
#include "reader/shown_text.h"
#include "reader/summary.h"
#include "reader/summary_console.h"

namespace {

void sayError(const std::string& text) {
    platform::consoleWriteError(("ZVLeitor: " + text + "\n").c_str());
}

std::string errorText(uint32_t error) {
    return " (erro " + std::to_string(error) + ")";
}

// The summary of the bundle at path, or the status of why there is none (-1
// when there is one).
int summarize(const char* path, BundleSummary* summary) {
    Bundle bundle;
    const int opened = openBundleForCommand(path, &bundle);
    // Opening can fail with its own status; it is passed on as it is, so the command ends with
    // that status.
    if (opened != readerStatusWhole) return opened;
    ReaderWorkFolder work;
    if (!work.makeOrSay()) return readerStatusFailed;
    const Verification verification = verifyBundle(bundle, work, nullptr);
    // A stop may cut the verification or the counting short, so it is asked after each; otherwise
    // a partial summary could be shown as a whole one.
    if (platform::stopRequested()) return readerStatusFailed;
    *summary = summarizeBundle(bundle, verification, readProgramDeskLimits());
    if (platform::stopRequested()) return readerStatusFailed;
    // Callers take any value from 0 up as a final status, so -1 must stay outside the reader's
    // statuses.
    return -1;
}

// Says the refusal itself, so the caller only has to return its failure status.
bool refusedAsTheBundle(const char* pagePath, const char* bundlePath) {
    if (!outputIsTheBundle(pagePath, bundlePath)) return false;
    sayError(shownPath(pagePath) + " \xE9 o pr\xF3prio pacote; a p\xE1gina precisa de outro nome.");
    return true;
}

}  // namespace

int summarizeBundleCommand(const char* bundlePath) {
    BundleSummary summary;
    const int status = summarize(bundlePath, &summary);
    if (status >= 0) return status;
    platform::consoleWrite(summaryConsoleText(summary).c_str());
    // A bundle with problems is still shown in full; its verification status becomes the
    // command's.
    return summary.status;
}

int reportBundleCommand(const char* bundlePath, const char* pagePath, ReplaceExisting replace) {
    // Declared out here because pagePath may point into it until the end of the function.
    char page[pathCapacity];
    if (!pagePath) {
        if (!defaultPagePath(bundlePath, page, sizeof page)) {
            sayError("o nome da p\xE1gina ao lado de " + shownPath(bundlePath) +
                     " seria longo demais.");
            return readerStatusFailed;
        }
        pagePath = page;
    }
    // Comes before the test for an existing file: the bundle does exist, and that test's message
    // would suggest --substituir against the bundle itself.
    if (refusedAsTheBundle(pagePath, bundlePath)) return readerStatusFailed;
    // Said before any work; the page's own creation still never writes over one.
    if (replace == ReplaceExisting::no &&
        platform::fileAttributes(pagePath) != platform::invalidFileAttributes) {
        sayError(shownPath(pagePath) +
                 " j\xE1 existe; use --substituir para grav\xE1-la por cima.");
        return readerStatusFailed;
    }
    BundleSummary summary;
    const int status = summarize(bundlePath, &summary);
    if (status >= 0) return status;
    // Asked again just before writing: the path may have become the bundle meanwhile.
    if (refusedAsTheBundle(pagePath, bundlePath)) return readerStatusFailed;
    switch (writePageFile(pagePath, reportPageHtml(summary), replace)) {
        case PageWriting::written:
            break;
        // Still possible after the early test: the file may have appeared while the bundle was
        // being summed up.
        case PageWriting::exists:
            sayError(shownPath(pagePath) +
                     " j\xE1 existe; use --substituir para grav\xE1-la por cima.");
            return readerStatusFailed;
        case PageWriting::failed:
            sayError("a p\xE1gina " + shownPath(pagePath) +
                     " n\xE3o p\xF4"
                     "de ser gravada" +
                     errorText(platform::lastError()) + ".");
            return readerStatusFailed;
    }
    std::string said =
        "P\xE1gina gravada: " + shownPath(pagePath) + "\nVeredito: " + summary.verdict + "\n";
    platform::consoleWrite(said.c_str());
    // The page was written, yet the exit status speaks of the bundle, as in resumo.
    return summary.status;
}
