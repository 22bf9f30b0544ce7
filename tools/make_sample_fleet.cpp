// Builds a fleet of sample shops and packs each machine with the real ZVZipLog:
//   make_sample_fleet <folder> <N> [--seed S] [--date YYYY-MM-DD]
// N shops of one or two machines (a server with its client, or a client
// only), each machine a Wine prefix packed on its days with a 7-day period,
// under its own computer name and clock, BenchMark being a stand-in that
// gives the grades the plan chose. The same seed and date give the same
// fleet. The bundles land in <folder>/pacotes under the packer's names (a
// machine packed more than once: "-YYYYMMDD" of each run's day added), the
// machines in <folder>/maquinas; <folder>/frota.tsv lists each bundle with
// what it was made to show, and <folder>/lojas.tsv the shops' labels.
// The date (default today) is the desk's: the newest bundles end on it, the
// failing network (REDE, however a shop spells it) fails on the 4th and 3rd
// days before it, and the silent shop's period ended 35 days before it.
// frota.tsv's "sinais" name what a bundle shows: sobreposto (its machine is
// packed on consecutive days), silenciosa, relogio_errado (400 days behind),
// notas_baixas, identificador_vazio, rede_em_falha (its period holds the
// failing days), danificado (then "entrada_danificada" names the entry).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/sample_fleet_files.h"
#include "tools/sample_fleet_packing.h"
#include "tools/sample_fleet_plan.h"
#include "tools/sample_machine.h"

namespace fs = std::filesystem;
using namespace samplefleet;

namespace {

struct Options {
    fs::path folder;
    int shops = 0;
    uint32_t seed = 1;
    int64_t lastDay = 0;
};

bool parseDay(const char* text, int64_t* day) {
    int year = 0, month = 0, date = 0;
    char end = 0;
    if (std::sscanf(text, "%4d-%2d-%2d%c", &year, &month, &date, &end) != 3) return false;
    *day = dayNumber(year, month, date);
    int y = 0, m = 0, d = 0;
    civilDay(*day, &y, &m, &d);
    return y == year && m == month && d == date && year >= 1990 && year <= 2100;
}

int64_t today() {
    const std::time_t now = std::time(nullptr);
    const std::tm date = *std::localtime(&now);
    return dayNumber(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
}

bool parseOptions(int argc, char** argv, Options* options) {
    if (argc < 3 || argc % 2 == 0) return false;
    options->folder = argv[1];
    char* end = nullptr;
    const long shops = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || shops < 1 || shops > 500) return false;
    options->shops = static_cast<int>(shops);
    options->lastDay = today();
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0) {
            const unsigned long seed = std::strtoul(argv[i + 1], &end, 10);
            if (*end != '\0' || seed > 0xFFFFFFFFul) return false;
            options->seed = static_cast<uint32_t>(seed);
        } else if (std::strcmp(argv[i], "--date") != 0 ||
                   !parseDay(argv[i + 1], &options->lastDay)) {
            return false;
        }
    }
    return true;
}

// A folder is made anew only when it is empty or holds a fleet made before:
// a mistyped path must not cost anyone's files.
bool prepareFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_empty(folder, error) &&
        !fs::exists(folder / "frota.tsv", error)) {
        std::fprintf(stderr, "%s is neither empty nor a sample fleet; nothing was changed\n",
                     folder.c_str());
        return false;
    }
    fs::remove_all(folder, error);
    if (!fs::create_directories(folder / "pacotes", error)) return false;
    // The listing is there from the start, so that a run that fails midway
    // leaves a folder the next run may make anew.
    std::ofstream listing(folder / "frota.tsv", std::ios::binary);
    return static_cast<bool>(listing);
}

std::string gradesText(const FleetMachine& machine) {
    return std::to_string(machine.grades[0]) + "," + std::to_string(machine.grades[1]) + "," +
           std::to_string(machine.grades[2]);
}

// What one packing made, for the listing.
struct MadeBundle {
    int shop = 0;
    const FleetMachine* machine = nullptr;
    int64_t runDay = 0, clockDay = 0;
    std::string file, traits, damagedEntry;
    int recordsInPeriod = 0;
    int status = 0;  // ZVZipLog's
};

std::string traitsOf(const FleetPlan& plan, const FleetShop& shop, const FleetMachine& machine,
                     int64_t clockDay) {
    std::vector<std::string> traits;
    if (machine.runDays.size() > 1) traits.push_back("sobreposto");
    if (shop.silent) traits.push_back("silenciosa");
    if (machine.clockOffsetDays != 0) traits.push_back("relogio_errado");
    if (machine.grades[0] < 5 || machine.grades[1] < 5 || machine.grades[2] < 5)
        traits.push_back("notas_baixas");
    if (shop.serverId.empty() && machine.role == MachineRole::serverWithClient)
        traits.push_back("identificador_vazio");
    bool failing = false;
    for (const ShopNetwork& network : shop.networks)
        failing = failing || network.name == plan.failingNetwork;
    bool failingInPeriod = false;
    for (int64_t day : plan.failingDays)
        failingInPeriod = failingInPeriod || (day <= clockDay && day > clockDay - plan.periodDays);
    if (failing && failingInPeriod) traits.push_back("rede_em_falha");
    std::string text;
    for (size_t i = 0; i < traits.size(); ++i) text += (i ? "," : "") + traits[i];
    return text.empty() ? "-" : text;
}

// The bundle off the machine's Desktop into the fleet's folder; its name there.
std::string collectBundle(const fs::path& desktop, const fs::path& bundles, bool dated,
                          int64_t runDay) {
    for (const fs::directory_entry& entry : fs::directory_iterator(desktop)) {
        if (entry.path().extension() != ".zip") continue;
        std::string stem = entry.path().stem().string();
        if (dated) {
            stem += '-';
            stem += dayText(runDay, DayForm::compact);
        }
        std::string name = stem + ".zip";
        for (int n = 2; fs::exists(bundles / name); ++n)
            name = stem + "-" + std::to_string(n) + ".zip";
        fs::rename(entry.path(), bundles / name);
        return name;
    }
    return {};
}

bool packRun(const Options& options, const FleetPlan& plan, const PackingPrograms& programs,
             int shop, int machine, int run, MadeBundle* made) {
    const FleetShop& fleetShop = plan.shops[static_cast<size_t>(shop)];
    const FleetMachine& fleetMachine = fleetShop.machines[static_cast<size_t>(machine)];
    const std::string user = std::getenv("USER") ? std::getenv("USER") : "root";
    PackingRun packing;
    packing.prefix = fs::absolute(options.folder / "maquinas" / fleetMachine.computer);
    packing.runFolder = fs::absolute(options.folder / "execucao");
    packing.output = fs::absolute(options.folder / "execucao" / (fleetMachine.computer + ".txt"));
    packing.computer = fleetMachine.computer;
    packing.grades = gradesText(fleetMachine);
    made->shop = shop;
    made->machine = &fleetMachine;
    made->runDay = fleetMachine.runDays[static_cast<size_t>(run)];
    made->clockDay = made->runDay + fleetMachine.clockOffsetDays;
    packing.clock = dayText(made->clockDay, DayForm::iso) + " 22:30:00";
    const MachineDays days = writeFleetMachine(plan, shop, machine, run, packing.prefix, user);
    for (const auto& [day, records] : days.records)
        if (day <= made->clockDay && day > made->clockDay - plan.periodDays)
            made->recordsInPeriod += records;
    const int status = packMachine(programs, packing);
    samplemachine::MachineLayout layout;
    layout.prefix = packing.prefix;
    layout.user = user;
    made->file = collectBundle(samplemachine::desktopFolder(layout),
                               fs::absolute(options.folder / "pacotes"),
                               fleetMachine.runDays.size() > 1, made->runDay);
    made->traits = traitsOf(plan, fleetShop, fleetMachine, made->clockDay);
    made->status = status;
    if (status == 0 && !made->file.empty()) return true;
    std::fprintf(stderr, "ZVZipLog on %s ended with status %d%s; its console is in %s\n",
                 fleetMachine.computer.c_str(), status, made->file.empty() ? " and no bundle" : "",
                 packing.output.c_str());
    return false;
}

std::string listingRow(const FleetPlan& plan, const MadeBundle& made) {
    const FleetShop& shop = plan.shops[static_cast<size_t>(made.shop)];
    const bool server = made.machine->role == MachineRole::serverWithClient;
    char number[16];
    std::snprintf(number, sizeof number, "L%02d", made.shop + 1);
    return std::string(number) + "\t" + shop.name + "\t" + shop.city + "\t" +
           made.machine->computer + "\t" + (server ? "servidor" : "cliente") + "\t" +
           (server ? shop.serverId : "") + "\t" + shop.clientId + "\t" + made.file + "\t" +
           dayText(made.clockDay - plan.periodDays + 1) + "\t" + dayText(made.clockDay) + "\t" +
           dayText(made.runDay) + "\t" + dayText(made.clockDay) + "\t" + gradesText(*made.machine) +
           "\t" + std::to_string(made.recordsInPeriod) + "\t" + made.traits + "\t" +
           (made.damagedEntry.empty() ? "-" : made.damagedEntry) + "\t" +
           std::to_string(made.status) + "\n";
}

void writeListings(const Options& options, const FleetPlan& plan,
                   const std::vector<MadeBundle>& made) {
    std::ofstream listing(options.folder / "frota.tsv", std::ios::binary);
    listing << "loja\tnome\tcidade\tmaquina\tpapel\tservidor\tcliente\tpacote\tinicio\tfim\t"
               "execucao\trelogio\tnotas\tregistros_no_periodo\tsinais\tentrada_danificada\t"
               "status_zvziplog\n";
    for (const MadeBundle& bundle : made) listing << listingRow(plan, bundle);
    std::ofstream labels(options.folder / "lojas.tsv", std::ios::binary);
    labels << "identificador\tnome\tcidade\n";
    for (const FleetShop& shop : plan.shops)
        labels << (shop.serverId.empty() ? shop.clientId : shop.serverId) << "\t" << shop.name
               << "\t" << shop.city << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: %s <folder> <N shops, 1-500> [--seed S] [--date YYYY-MM-DD]\n",
                     argv[0]);
        return 2;
    }
    if (!prepareFolder(options.folder)) return 1;
    const auto started = std::chrono::steady_clock::now();
    const FleetPlan plan = planFleet(options.shops, options.seed, options.lastDay);
    const PackingPrograms programs = {ZV_FLEET_PACKER, ZV_FLEET_BENCHMARK, ZV_FLEET_FAKETIME,
                                      ZV_FLEET_FAKETIME_DIR};
    std::vector<MadeBundle> made;
    int machines = 0;
    for (int shop = 0; shop < options.shops; ++shop) {
        const FleetShop& fleetShop = plan.shops[static_cast<size_t>(shop)];
        for (int machine = 0; machine < static_cast<int>(fleetShop.machines.size()); ++machine) {
            ++machines;
            const int runs =
                static_cast<int>(fleetShop.machines[static_cast<size_t>(machine)].runDays.size());
            for (int run = 0; run < runs; ++run) {
                made.emplace_back();
                if (!packRun(options, plan, programs, shop, machine, run, &made.back())) return 1;
                const bool damaged = plan.damaged.shop == shop && plan.damaged.machine == machine &&
                                     plan.damaged.run == run;
                if (!damaged) continue;
                made.back().damagedEntry =
                    damageLogEntry(options.folder / "pacotes" / made.back().file);
                if (made.back().damagedEntry.empty()) return 1;
                made.back().traits += ",danificado";
            }
        }
    }
    writeListings(options, plan, made);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("Frota: %d loja(s), %d maquina(s), %zu pacote(s) em %s (%.1f s)\n", options.shops,
                machines, made.size(), (options.folder / "pacotes").c_str(), seconds);
    return 0;
}
