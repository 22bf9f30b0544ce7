// The bundle row's fields in one order, each given to a visitor: the order
// of the bundle table's columns in either engine, one list for writing and
// reading, so that the two cannot drift apart.
#pragma once

#include "desk/catalogue_record.h"

template <class Bundle, class Visit>
void bundleColumns(Bundle& b, Visit&& visit) {
    visit(b.sha256), visit(b.size), visit(b.fileTime), visit(b.kind), visit(b.cardNumbers);
    visit(b.catalogued), visit(b.bundleName), visit(b.shop), visit(b.machine);
    visit(b.shopSource), visit(b.version), visit(b.kitVersion), visit(b.system);
    visit(b.command), visit(b.start), visit(b.end), visit(b.periodText), visit(b.clock);
    visit(b.periodKnown), visit(b.firstDay), visit(b.lastDay), visit(b.status);
    visit(b.verdict), visit(b.failures), visit(b.warnings), visit(b.files), visit(b.bytes);
    visit(b.omitted), visit(b.maskedNumbers), visit(b.maskedTracks), visit(b.maskedFiles);
    visit(b.keptNumbers), visit(b.benchmarkFound);
    for (auto& grade : b.grades) visit(grade);
    for (auto& count : b.benchmarkCounts) visit(count);
    visit(b.diskFreeMegabytes), visit(b.memoryFreeMegabytes), visit(b.records);
    visit(b.counted), visit(b.failed), visit(b.pending), visit(b.outsidePeriod);
    visit(b.undated), visit(b.damagedHistoryFiles);
}
