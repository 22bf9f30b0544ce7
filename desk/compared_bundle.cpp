#include "desk/compared_bundle.h"

#include "desk/view_flags.h"
#include "platform/platform.h"
#include "reader/reader_status.h"
#include "reader/summary.h"
#include "reader/work_folder.h"

CatalogueAnswer readComparedBundle(CatalogueStore& store, const std::string& sha256,
                                   const DeskLimits& limits, ComparedBundle* bundle, bool* found) {
    CatalogueFilter own;
    own.sha256 = sha256;
    std::vector<CatalogueBundle> rows;
    CatalogueAnswer answer = store.bundles(own, &rows);
    *found = answer.ok() && !rows.empty();
    if (!*found) return answer;
    CatalogueRecord& record = bundle->record;
    record.bundle = rows[0];
    answer = drawnFlagsOf(store, record.bundle, limits, &bundle->flags);
    if (answer.ok()) answer = store.omissions(sha256, &record.omissions);
    if (answer.ok()) answer = store.dayCounts(own, &record.dayCounts);
    if (answer.ok()) answer = store.logDays(own, &record.logDays);
    return answer;
}

int readComparedFile(const std::string& path, const DeskLimits& limits, ComparedBundle* bundle) {
    Bundle opened;
    const int status = openBundleForCommand(path.c_str(), &opened);
    if (status != readerStatusWhole) return status;
    ReaderWorkFolder work;
    if (!work.makeOrSay()) return readerStatusFailed;
    const Verification verification = verifyBundle(opened, work, nullptr);
    if (platform::stopRequested()) return readerStatusFailed;
    RecordCollector collected;
    const TransactionSink sink = collected.sink();
    BundleSummary summary;
    // As catalogar keeps it: without limits, so that the limit flags are drawn as for a stored one.
    if (verification.cardNumbers == 0)
        summary = summarizeBundle(opened, verification, DeskLimits{}, &sink);
    platform::FileInfo info{};
    platform::fileInfo(path.c_str(), &info);
    bundle->record = catalogueRecordOf(opened, verification, summary, collected,
                                       {info.size, info.lastWriteTime});
    bundle->flags = drawnFlags(bundle->record, limits);
    return readerStatusWhole;
}
