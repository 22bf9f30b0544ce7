// The ClickHouse catalogue at a head office's scale: bundles of a typical
// shop (7 days, about 5,000 transactions) stored one by one until the
// transaction rows reach the total asked for, then the network view's read
// (the owned counts of 30 days) timed, and the rows and bytes each bundle
// takes in the server's parts. Run by bench/clickhouse_store.sh, which starts
// the server (CLICKHOUSE_PORT).
//   clickhouse_store_bench <transaction rows> <query runs> [records per bundle (5000)]
//                          [bundles per call (1: store one by one; more: storeAll)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desk/clickhouse_store.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t firstDesk = 17000;  // the fleet's first day (07/07/2016)
constexpr int shops = 1000;
const char* const networkNames[] = {"Visa", "Mastercard", "Elo", "Amex"};

std::string shaOf(uint64_t n) {
    char text[65];
    std::snprintf(text, sizeof text, "%016llx%048llx", static_cast<unsigned long long>(n),
                  static_cast<unsigned long long>(n * 2654435761u));
    return text;
}

// Bundle n: shop n % shops, its week n / shops, 7 days of records on four networks.
CatalogueRecord bundleNumber(uint64_t n, int recordsPerBundle) {
    CatalogueRecord record;
    CatalogueBundle& b = record.bundle;
    b.sha256 = shaOf(n);
    b.shop = "LOJA" + std::to_string(n % shops), b.machine = "SERVIDOR";
    b.periodKnown = true;
    b.firstDay = firstDesk + 7 * static_cast<int64_t>(n / shops), b.lastDay = b.firstDay + 6;
    b.records = recordsPerBundle;
    for (int i = 0; i < recordsPerBundle; ++i) {
        const int64_t day = b.firstDay + i % 7;
        const char* name = networkNames[i % 4];
        const CatalogueNetwork network{name, networkKeyOf(name), NetworkScope::shared};
        const uint8_t status = i % 10 == 0 ? 2 : 0;
        record.transactions.push_back(
            {"servidor", day, 36000 + i, 1u + i % 3, network, status, 1000 + i, i});
    }
    for (int64_t day = b.firstDay; day <= b.lastDay; ++day) {
        record.coverage.push_back({"servidor", day});
        record.logDays.push_back({"servidor", "ZVServer", day, 4, 1 << 20});
        for (const char* name : networkNames)
            for (uint8_t status : {0, 2})
                record.dayCounts.push_back({"servidor",
                                            day,
                                            {name, networkKeyOf(name), NetworkScope::shared},
                                            status,
                                            status ? 2 : 1,
                                            status ? 18u : 161u});
    }
    return record;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const int recordsPerBundle = argc > 3 ? std::atoi(argv[3]) : 5000;
    const size_t together = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1;
    const std::string address =
        std::string("clickhouse://127.0.0.1:") + std::getenv("CLICKHOUSE_PORT") + "/zv_bench";
    OpenedCatalogue opened =
        openClickHouseCatalogue(address, CatalogueOpening::createIfMissing, {}, 600000);
    if (!opened.store) return std::fprintf(stderr, "%s\n", opened.error.c_str()), 1;
    const uint64_t bundles = rows / recordsPerBundle;
    double storing = 0;
    std::vector<CatalogueRecord> batch;
    for (uint64_t n = 0; n < bundles; ++n) {
        batch.push_back(bundleNumber(n, recordsPerBundle));
        if (batch.size() < together && n + 1 < bundles) continue;
        std::vector<const CatalogueRecord*> records;
        for (const CatalogueRecord& record : batch) records.push_back(&record);
        std::vector<StoreOutcome> outcomes;
        const auto start = Clock::now();
        const CatalogueAnswer answer = opened.store->storeAll(records, &outcomes);
        storing += secondsSince(start);
        if (!answer.ok()) return std::fprintf(stderr, "%s\n", answer.text.c_str()), 1;
        batch.clear();
    }
    std::printf(
        "stored %llu bundles, %zu at a time, %llu transaction rows in %.2f s: %.0f rows/s\n",
        static_cast<unsigned long long>(bundles), together,
        static_cast<unsigned long long>(bundles * recordsPerBundle), storing,
        bundles * recordsPerBundle / storing);
    CatalogueFilter days;
    // The last 30 days of the fleet's.
    days.lastDay = firstDesk + 7 * static_cast<int64_t>((bundles + shops - 1) / shops) - 1;
    days.firstDay = days.lastDay - 29;
    std::vector<double> times;
    std::vector<OwnedCountRow> owned;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const CatalogueAnswer answer = opened.store->ownedCounts(days, &owned);
        times.push_back(secondsSince(start) * 1000);
        if (!answer.ok()) return std::fprintf(stderr, "%s\n", answer.text.c_str()), 1;
    }
    std::printf("owned counts of 30 days: %zu rows, median %.1f ms of %d runs\n", owned.size(),
                median(times), runs);
    return 0;
}
