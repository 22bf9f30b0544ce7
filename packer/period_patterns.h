// The names a component's logs of a period carry, matched in one pass over a
// listing of the log folder: each day of the period has its patterns (the
// server's "*_YYMMDD*.*", the client's "YYYYMMDD.F00" and "*_YYMMDD.log"),
// the client also takes "*Resultado*.txt", and both take "PPfnc_*.log". A
// name is only tried against the days its own digits name, so a folder of
// many files costs one look at each name, not one per day.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "packer/calendar.h"

enum class ComponentKind { server, client };  // whose logs, named their way

// The latest day, as YYYYMMDD, that the date digits of a log's name name
// ("_YYMMDD" anywhere, or a name "YYYYMMDD.F00"); 0 when it names none.
uint32_t latestNameDate(const char* name);

class PeriodPatterns {
  public:
    PeriodPatterns(ComponentKind kind, const CollectionPeriod& period);

    // Where name falls in the order the logs are copied in: the newest day's
    // patterns first, each day's in the order above, the PPfnc_ logs last.
    // -1 when no pattern takes it. A name that several patterns take is
    // placed by the first of them.
    int rank(const char* name) const;

  private:
    int serverRank(const char* name) const;
    int clientRank(const char* name) const;
    // The day, counted from the period's last one, that a date's digits name.
    int dayOf(int64_t key) const;

    ComponentKind kind_;
    int days_ = 0;
    // YYMMDD and YYYYMMDD of each day of the period, to its day.
    std::unordered_map<int64_t, int> dayOfKey_;
};
