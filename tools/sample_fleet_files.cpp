/*
 * Lays down one fleet machine's Wine prefix for one of its packing days. writeFleetMachine turns
 * the planned shop into a layout, has the machine written from it, then walks from historyStart to
 * the run's day, writing logs at once but gathering records per terminal until the history files
 * are written at the end. Counts, times, networks and statuses are drawn through mix from the
 * machine's seed, the day and the record's place, so a later run repeats the draws of the days an
 * earlier run held.
 */
#include "tools/sample_fleet_files.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "tools/history_writer.h"
#include "tools/sample_machine.h"

namespace samplefleet {

namespace {

namespace fs = std::filesystem;
using samplemachine::MachineLayout;

// Every step can be undone modulo 2^32 (xor with a shifted copy, odd multipliers), so different
// inputs give different results while neighbouring seeds are scattered. 0 stays 0.
uint32_t mix(uint32_t value) {
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    value *= 0x846CA68Bu;
    return value ^ (value >> 16);
}

std::time_t localTime(int64_t day, int hour, int minute, int second) {
    std::tm date{};
    civilDay(day, &date.tm_year, &date.tm_mon, &date.tm_mday);
    date.tm_year -= 1900;
    date.tm_mon -= 1;
    date.tm_hour = hour;
    date.tm_min = minute;
    date.tm_sec = second;
    // -1 leaves daylight saving to mktime. The time zone is the process's own, as it is for the
    // localtime calls that turn these times back into text.
    date.tm_isdst = -1;
    return std::mktime(&date);
}

// The typed spelling goes in with its spaces: index 3 written "  Rede" gives "App03=  Rede".
std::string terminalLines(const FleetShop& shop) {
    std::string lines;
    char key[16];
    for (const ShopNetwork& network : shop.networks) {
        std::snprintf(key, sizeof key, "App%02d=", network.index);
        lines += key + network.written + "\r\n";
    }
    return lines;
}

MachineLayout layoutOf(const FleetShop& shop, const FleetMachine& machine, const fs::path& prefix,
                       const std::string& user) {
    MachineLayout layout;
    layout.prefix = prefix;
    layout.user = user;
    // writeDayLogs and writeFleetMachine look at this field, not at the role, to tell whether
    // there is a server.
    if (machine.role == MachineRole::clientOnly) layout.server = samplemachine::Component::absent;
    layout.serverId = shop.serverId;
    layout.terminalLines = terminalLines(shop);
    layout.clientAddress = shop.serverAddress;
    return layout;
}

// A network by its share of the shop's traffic; its place in the shop's list.
size_t pickNetwork(const FleetShop& shop, uint32_t draw) {
    // The weights must add up to more than 0, as the draw is taken modulo their sum. With weights
    // 2, 1, 3, 4 and draw 25, at starts at 5, falls to 3 and then 2, and 2 < 3 picks place 2.
    int total = 0;
    for (const ShopNetwork& network : shop.networks) total += network.weight;
    int at = static_cast<int>(draw % static_cast<uint32_t>(total));
    for (size_t place = 0; place < shop.networks.size(); ++place) {
        if (at < shop.networks[place].weight) return place;
        at -= shop.networks[place].weight;
    }
    return shop.networks.size() - 1;
}

// Mostly successful; on its failing days the failing network's records
// mostly fail ("falha na transacao").
uint8_t statusOf(const FleetPlan& plan, const ShopNetwork& network, int64_t day, uint32_t draw) {
    // The plain name is compared, not the written one, so a shop that typed "rede , 1" fails as
    // well. The last two digits of the draw decide the failing day, the next two the ordinary
    // roll: 9234 on an ordinary day rolls 92 and gives 15.
    const bool failingDay = std::count(plan.failingDays.begin(), plan.failingDays.end(), day) > 0;
    if (failingDay && network.name == plan.failingNetwork && draw % 100 < failingShare) return 18;
    const uint32_t roll = draw / 100 % 100;
    if (roll < 86) return 1;
    if (roll < 90) return 14;
    if (roll < 93) return 15;
    if (roll < 95) return 17;
    return roll < 98 ? 18 : 16;
}

// Depends on nothing but the machine and the day, because addDayRecords and the count kept in
// MachineDays each call it and must agree. Client-only machines get 150 to 229 records, others 420
// to 619.
int recordsOfDay(const FleetMachine& machine, int64_t day) {
    const uint32_t draw = mix(machine.seed ^ static_cast<uint32_t>(day) * 2654435761u);
    return machine.role == MachineRole::clientOnly ? 150 + static_cast<int>(draw % 80)
                                                   : 420 + static_cast<int>(draw % 200);
}

// The day's records, each on one of the machine's terminals.
void addDayRecords(const FleetPlan& plan, const FleetShop& shop, const FleetMachine& machine,
                   int64_t day, std::vector<std::vector<historywriter::Record>>* terminals) {
    const int count = recordsOfDay(machine, day);
    for (int i = 0; i < count; ++i) {
        // Days lie 1000 apart and hold fewer records than that, so neighbouring days of a machine
        // share no record seed.
        const uint32_t recordSeed =
            machine.seed * 7919u + static_cast<uint32_t>(day) * 1000u + static_cast<uint32_t>(i);
        const uint32_t draw = mix(recordSeed);
        // One draw is split like mixed digits: 14 hours, 60 minutes, 60 seconds, and what is left
        // above 50400 (14 * 60 * 60) picks the terminal. Draw 100000 gives 20:02:59 and, of three
        // terminals, terminal 1.
        const std::time_t when =
            localTime(day, 8 + static_cast<int>(draw % 14), static_cast<int>(draw / 14 % 60),
                      static_cast<int>(draw / 840 % 60));
        const std::tm date = *std::localtime(&when);
        historywriter::Record record = historywriter::realisticRecord(
            recordSeed, samplemachine::dayText(date, "%y%m%d%H%M%S"));
        const ShopNetwork& network = shop.networks[pickNetwork(shop, mix(draw))];
        record.networkIndex = static_cast<uint8_t>(network.index);
        record.status = statusOf(plan, network, day, mix(draw + 1));
        (*terminals)[draw / 50400 % terminals->size()].push_back(record);
    }
}

void writeDayLogs(const MachineLayout& layout, int64_t day, uint32_t seed) {
    // One minute before the closing time writeFleetMachine uses, so the run day's own logs are not
    // dated after it.
    const std::time_t when = localTime(day, 21, 59, 0);
    const std::tm date = *std::localtime(&when);
    const std::string yymmdd = samplemachine::dayText(date, "%y%m%d");
    const int lines = 30 + static_cast<int>(mix(seed + static_cast<uint32_t>(day)) % 30);
    if (layout.server == samplemachine::Component::installed) {
        const fs::path log = samplemachine::serverFolder(layout) / "Log";
        samplemachine::writeFile(log / ("ZVServ_" + yymmdd + ".log"),
                                 samplemachine::logLines("servidor", lines), when);
        samplemachine::writeFile(log / ("Trace_" + yymmdd + "_1.txt"),
                                 samplemachine::logLines("trace", lines / 3), when);
    }
    const fs::path log = samplemachine::clientFolder(layout) / "Log";
    samplemachine::writeFile(log / (samplemachine::dayText(date, "%Y%m%d") + ".F00"),
                             samplemachine::logLines("F00", lines / 2), when);
    samplemachine::writeFile(log / ("ZVCli_" + yymmdd + ".log"),
                             samplemachine::logLines("cliente", lines), when);
}

}  // namespace

// Both ends count, hence the minus 1: a 30-day period packed on day 100 starts on day 71. It hangs
// on the first run day, so later runs lengthen the history instead of sliding it; runDays must be
// filled and in rising order.
int64_t historyStart(const FleetPlan& plan, const FleetMachine& machine) {
    return machine.runDays.front() - (plan.periodDays - 1);
}

MachineDays writeFleetMachine(const FleetPlan& plan, int shopIndex, int machineIndex, int run,
                              const fs::path& prefix, const std::string& user) {
    const FleetShop& shop = plan.shops[static_cast<size_t>(shopIndex)];
    const FleetMachine& machine = shop.machines[static_cast<size_t>(machineIndex)];
    const MachineLayout layout = layoutOf(shop, machine, prefix, user);
    const int64_t runDay = machine.runDays[static_cast<size_t>(run)];
    const std::time_t closing = localTime(runDay, 22, 0, 0);
    samplemachine::writeMachine(layout, closing);
    const bool server = layout.server == samplemachine::Component::installed;
    // Never empty, as addDayRecords takes the terminal modulo this size.
    std::vector<std::vector<historywriter::Record>> terminals(server ? 3 : 1);
    MachineDays days;
    for (int64_t day = historyStart(plan, machine); day <= runDay; ++day) {
        writeDayLogs(layout, day, machine.seed);
        addDayRecords(plan, shop, machine, day, &terminals);
        days.records[day] = recordsOfDay(machine, day);
    }
    // A clock far off still finds the logs of its period's days: the machine
    // has been in the shop for years, so the packer's days are not empty.
    const int64_t clockDay = runDay + machine.clockOffsetDays;
    // These days get logs only: no records, and no entry in the returned counts. With run day
    // 1000, offset -400 and a 30-day period they are days 571 to 600.
    if (machine.clockOffsetDays != 0)
        for (int64_t day = clockDay - (plan.periodDays - 1); day <= clockDay; ++day)
            writeDayLogs(layout, day, machine.seed);
    const fs::path data =
        (server ? samplemachine::serverFolder(layout) : samplemachine::clientFolder(layout)) /
        "Data";
    // Server files are term_00 to term_02; a client-only machine has just term_20.
    for (size_t terminal = 0; terminal < terminals.size(); ++terminal) {
        char name[32];
        std::snprintf(name, sizeof name, "term_%02u.hst",
                      static_cast<unsigned>(server ? terminal : 20 + terminal));
        samplemachine::writeFile(data / name, samplemachine::historyInOrder(terminals[terminal]),
                                 closing);
    }
    return days;
}

}  // namespace samplefleet
