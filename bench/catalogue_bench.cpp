// The desk's SQLite catalogue at the scale of a fleet: bundles of a typical
// shop (7 days, about 5,000 records inside their period, three networks) made
// directly as catalogue records, stored one by one, and the views (frota,
// loja, redes over 30 days: their reads and their figures) and the store's
// reads beneath them over catalogues of 1,000 and 10,000 bundles.
//
//   build/release/bench/catalogue_bench [--benchmark_repetitions=5]
//
// The bundle stored one by one holds its 5,000 transaction rows; the scale
// catalogues hold ZV_BENCH_SCALE_TRANSACTIONS of each bundle (default 500: the
// views read counts, not transactions, and 10,000 bundles of 5,000 rows would
// make a catalogue of several GB).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "desk/shop_view.h"
#include "desk/sqlite_store.h"
#include "desk/view_rows.h"
#include "tests/support/test_machine.h"

namespace {

constexpr int64_t lastDay = 20000;  // the desk's day, as a reader day number
constexpr int daysPerBundle = 7;

constexpr size_t typicalTransactions = 5000;

size_t scaleTransactions() {
    const char* set = std::getenv("ZV_BENCH_SCALE_TRANSACTIONS");
    return set ? static_cast<size_t>(std::strtoul(set, nullptr, 10)) : 500;
}

std::string shaOf(size_t n) {
    char text[65];
    std::snprintf(text, sizeof text, "%064zx", n * 2654435761u + 1);
    return text;
}

// Bundle n of a fleet of shops: each shop sends one bundle a week, and the
// fleet's bundles end on the last day or the weeks before it.
CatalogueRecord bundleOf(size_t n, size_t shops, size_t transactions) {
    static const CatalogueNetwork networks[] = {{"REDE", "rede", NetworkScope::shared},
                                                {"CIELO", "cielo", NetworkScope::shared},
                                                {"rede 3", "rede 3", NetworkScope::shop}};
    CatalogueRecord record;
    CatalogueBundle& b = record.bundle;
    b.sha256 = shaOf(n);
    b.kind = BundleKind::whole;
    b.shop = "LOJA" + std::to_string(n % shops);
    b.machine = "CAIXA1";
    b.periodKnown = true;
    b.lastDay = lastDay - 7 * static_cast<int64_t>(n / shops);
    b.firstDay = b.lastDay - daysPerBundle + 1;
    b.kitVersion = "1.1.0", b.system = "Windows XP 5.1";
    const size_t perDay = typicalTransactions / daysPerBundle + 1;
    for (int64_t day = b.firstDay; day <= b.lastDay; ++day) {
        record.coverage.push_back({"servidor", day});
        record.logDays.push_back({"servidor", "log_ZVSERV_1", day, 40, 4u << 20});
        for (const CatalogueNetwork& network : networks)
            for (uint8_t status = 0; status < 4; ++status)
                record.dayCounts.push_back(
                    {"servidor", day, network, status, status == 2 ? 2 : 1, perDay / 12});
    }
    for (size_t t = 0; t < transactions; ++t)
        record.transactions.push_back({"servidor", b.firstDay + static_cast<int64_t>(t % 7),
                                       static_cast<int32_t>(36000 + t), 1 + unsigned(t % 4),
                                       networks[t % 3], static_cast<uint8_t>(t % 4),
                                       static_cast<int64_t>(1000 + t), static_cast<int64_t>(t)});
    return record;
}

struct Catalogue {
    testsupport::TestMachine machine;
    std::string path = machine.path("frota.db");
    std::string work = machine.path("trabalho");
    OpenedCatalogue opened;

    Catalogue() {
        machine.writeFile(work + "\\x", "");
        opened = openSqliteCatalogue(path, CatalogueOpening::createIfMissing, work,
                                     catalogueBusyMilliseconds);
        if (!opened.store) std::fprintf(stderr, "%s\n", opened.error.c_str());
    }
};

// A catalogue of bundles bundles from a fleet of bundles / 4 shops, made once.
Catalogue& catalogueOf(size_t bundles) {
    static std::map<size_t, std::unique_ptr<Catalogue>> made;
    std::unique_ptr<Catalogue>& catalogue = made[bundles];
    if (catalogue) return *catalogue;
    catalogue = std::make_unique<Catalogue>();
    StoreOutcome outcome = StoreOutcome::stored;
    for (size_t n = 0; n < bundles; ++n)
        if (!catalogue->opened.store->store(bundleOf(n, bundles / 4, scaleTransactions()), &outcome)
                 .ok())
            std::abort();
    return *catalogue;
}

void BM_StoreOneBundle(benchmark::State& state) {
    Catalogue catalogue;
    size_t n = 0;
    StoreOutcome outcome = StoreOutcome::stored;
    for (auto _ : state)
        if (!catalogue.opened.store->store(bundleOf(n++, 1000, typicalTransactions), &outcome).ok())
            std::abort();
    state.counters["rows"] = static_cast<double>(typicalTransactions);
    const std::string bytes = catalogue.machine.readFile(catalogue.path);
    state.counters["bytes/bundle"] = static_cast<double>(bytes.size()) / static_cast<double>(n);
}

void BM_EveryBundleRow(benchmark::State& state) {
    Catalogue& catalogue = catalogueOf(static_cast<size_t>(state.range(0)));
    std::vector<CatalogueBundle> rows;
    for (auto _ : state)
        if (!catalogue.opened.store->bundles({}, &rows).ok()) std::abort();
    state.counters["rows"] = static_cast<double>(rows.size());
}

void BM_OwnedCountsOf30Days(benchmark::State& state) {
    Catalogue& catalogue = catalogueOf(static_cast<size_t>(state.range(0)));
    CatalogueFilter filter;
    filter.firstDay = lastDay - 29, filter.lastDay = lastDay;
    std::vector<OwnedCountRow> rows;
    for (auto _ : state)
        if (!catalogue.opened.store->ownedCounts(filter, &rows).ok()) std::abort();
    state.counters["rows"] = static_cast<double>(rows.size());
}

void BM_OneShopsBundles(benchmark::State& state) {
    Catalogue& catalogue = catalogueOf(static_cast<size_t>(state.range(0)));
    CatalogueFilter filter;
    filter.shop = "LOJA7";
    std::vector<CatalogueBundle> rows;
    for (auto _ : state)
        if (!catalogue.opened.store->bundles(filter, &rows).ok()) std::abort();
    state.counters["rows"] = static_cast<double>(rows.size());
}

void BM_FleetView(benchmark::State& state) {
    Catalogue& catalogue = catalogueOf(static_cast<size_t>(state.range(0)));
    const DeskSettings settings;
    for (auto _ : state) {
        FleetRows rows;
        if (!readFleetRows(*catalogue.opened.store, settings, lastDay, 7, &rows).ok()) std::abort();
        benchmark::DoNotOptimize(fleetView(rows, lastDay, 7));
    }
}

void BM_ShopView(benchmark::State& state) {
    Catalogue& catalogue = catalogueOf(static_cast<size_t>(state.range(0)));
    CatalogueFilter filter;
    filter.shop = "LOJA7";
    for (auto _ : state) {
        ShopRows rows;
        if (!readShopRows(*catalogue.opened.store, filter, DeskLimits{}, &rows).ok()) std::abort();
        benchmark::DoNotOptimize(shopView(rows, "LOJA7", ""));
    }
}

void BM_NetworkViewOf30Days(benchmark::State& state) {
    Catalogue& catalogue = catalogueOf(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        NetworkView view;
        if (!readNetworkView(*catalogue.opened.store, JumpRule{}, lastDay, 30, &view).ok())
            std::abort();
    }
}

}  // namespace

BENCHMARK(BM_FleetView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShopView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkViewOf30Days)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreOneBundle)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_EveryBundleRow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnedCountsOf30Days)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneShopsBundles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
