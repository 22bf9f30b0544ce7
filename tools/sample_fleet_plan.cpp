/*
 * Plans a whole fleet from a shop count, a seed and a last day. planFleet shuffles the special
 * traits over the shops, then builds each shop in turn through specialShop or ordinaryShop, which
 * both start from baseShop and add machines with machineOf. One Draw is handed through all of
 * them, so the order of draws is part of the result: a draw added, dropped or moved changes what
 * is planned after it. Days are plain numbers, which dayNumber, civilDay and dayText turn from and
 * into calendar dates.
 */
#include "tools/sample_fleet_plan.h"

#include <algorithm>
#include <cstdio>

namespace samplefleet {

namespace {

// A 64-bit linear congruential generator. The low bits of such a state repeat after short cycles,
// so the top 31 are used. below gives 0 to n - 1, and n must not be 0.
struct Draw {
    uint64_t state;
    uint32_t below(uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33) % n;
    }
};

const char* const shopNames[][2] = {
    {"Padaria Sao Jorge", "Porto Alegre"}, {"Mercado Bom Preco", "Curitiba"},
    {"Farmacia Central", "Campinas"},      {"Posto Via Sul", "Canoas"},
    {"Restaurante Sabor", "Recife"},       {"Loja Dois Irmaos", "Belo Horizonte"},
    {"Auto Pecas Rota", "Goiania"},        {"Acougue Boi Gordo", "Londrina"},
    {"Livraria Leitura", "Salvador"},      {"Otica Visao", "Fortaleza"},
    {"Pet Shop Amigo", "Joinville"},       {"Sorveteria Polar", "Natal"},
    {"Material Construir", "Maringa"},     {"Hortifruti Verde", "Santos"},
    {"Calcados Passo", "Franca"},          {"Bazar Economia", "Pelotas"},
    {"Pizzaria Forno", "Niteroi"},         {"Papelaria Escolar", "Vitoria"},
    {"Conveniencia 24h", "Florianopolis"}, {"Adega Uva", "Bento Goncalves"},
};
constexpr int shopNameCount = sizeof shopNames / sizeof shopNames[0];

// The networks a shop may use; the failing one is written in several ways
// across shops, as each shop's settings were typed by hand.
const char* const otherNetworks[] = {"CIELO",    "GETNET",  "STONE", "SAFRAPAY",
                                     "BANRISUL", "SICREDI", "VERO",  "ELO"};
const char* const failingSpellings[] = {"REDE", "rede , 1", "  Rede"};

enum class IdForm { numeric, lettered, longDigits };

// Shop 2 gets "1015", "LJ-0003" or "000045120000000326". The last form keeps its leading zeros
// only as long as it is handled as text.
std::string serverIdOf(int shop, IdForm form) {
    char text[32];
    if (form == IdForm::numeric) std::snprintf(text, sizeof text, "%d", 1001 + shop * 7);
    if (form == IdForm::lettered) std::snprintf(text, sizeof text, "LJ-%04d", shop + 1);
    if (form == IdForm::longDigits)
        std::snprintf(text, sizeof text, "00004512%010d", 300 + shop * 13);
    return text;
}

// Shop 2 gets "7037", "CX03" or "998877660000000522". baseShop also puts this after the colon of
// the server address.
std::string clientIdOf(int shop, IdForm form) {
    char text[32];
    if (form == IdForm::numeric) std::snprintf(text, sizeof text, "7%02d7", shop + 1);
    if (form == IdForm::lettered) std::snprintf(text, sizeof text, "CX%02d", shop + 1);
    if (form == IdForm::longDigits)
        std::snprintf(text, sizeof text, "99887766%010d", 500 + shop * 11);
    return text;
}

std::vector<ShopNetwork> networksOf(int shop, bool withFailing, Draw* draw) {
    std::vector<ShopNetwork> networks;
    const int others = 3 + static_cast<int>(draw->below(3));
    const uint32_t first = draw->below(8);
    // A run of 3 to 5 neighbours in the list of 8, wrapping at its end, so no name comes twice:
    // four from place 6 are VERO, ELO, CIELO, GETNET.
    for (int i = 0; i < others; ++i) {
        const char* name = otherNetworks[(first + static_cast<uint32_t>(i)) % 8];
        networks.push_back({i, name, name, 1 + static_cast<int>(draw->below(3))});
    }
    // Heavy enough that its failing days show in the shop's own day counts.
    if (withFailing) networks.push_back({others, failingSpellings[shop % 3], "REDE", 4});
    return networks;
}

// runDays is left empty for the caller to fill; historyStart reads its first day.
FleetMachine machineOf(int shop, MachineRole role, const char* suffix, Draw* draw) {
    FleetMachine machine;
    char computer[computerNameMost + 1];
    std::snprintf(computer, sizeof computer, "L%02d-%s", shop + 1, suffix);
    machine.computer = computer;
    machine.role = role;
    for (int& grade : machine.grades) grade = 6 + static_cast<int>(draw->below(4));
    // Shops lie 1000003 apart and the draw adds at most 999, so neighbouring shops' seeds do not
    // meet.
    machine.seed = static_cast<uint32_t>(shop + 1) * 1000003u + draw->below(1000);
    return machine;
}

// All below the 6 to 9 that machineOf draws. Those draws have been made by then, so lowering the
// grades does not shift later ones.
void setLowGrades(FleetMachine* machine) {
    machine->grades[0] = 3;
    machine->grades[1] = 2;
    machine->grades[2] = 4;
}

FleetShop baseShop(int shop, IdForm form, Draw* draw) {
    FleetShop fleetShop;
    fleetShop.name = shopNames[shop % shopNameCount][0];
    // Past the end of the table the names start again with a number: shop 20 is "Padaria Sao Jorge
    // 2".
    if (shop >= shopNameCount) {
        fleetShop.name += ' ';
        fleetShop.name += std::to_string(shop / shopNameCount + 1);
    }
    fleetShop.city = shopNames[shop % shopNameCount][1];
    fleetShop.serverId = serverIdOf(shop, form);
    fleetShop.clientId = clientIdOf(shop, form);
    fleetShop.serverAddress = "10.0." + std::to_string(shop + 1) + ".5:" + fleetShop.clientId;
    fleetShop.networks = networksOf(shop, true, draw);
    return fleetShop;
}

// The traits a small fleet must show, one shop each: overlapping bundles and
// a second machine that grades low; the empty identifier and a wrong clock;
// a silent shop; a client-only shop whose bundle is damaged.
FleetShop specialShop(int trait, int shop, const FleetPlan& plan, Draw* draw) {
    const int64_t last = plan.lastDay;
    if (trait == 0) {
        FleetShop s = baseShop(shop, IdForm::numeric, draw);
        s.machines.push_back(machineOf(shop, MachineRole::serverWithClient, "SERVIDOR", draw));
        s.machines.back().runDays = {last - 2, last - 1, last};
        s.machines.push_back(machineOf(shop, MachineRole::clientOnly, "CAIXA2", draw));
        s.machines.back().runDays = {last};
        setLowGrades(&s.machines.back());
        return s;
    }
    if (trait == 1) {
        FleetShop s = baseShop(shop, IdForm::numeric, draw);
        // Cleared only after baseShop, so the client identifier and the address built from it
        // stay.
        s.serverId.clear();
        s.machines.push_back(machineOf(shop, MachineRole::serverWithClient, "SERVIDOR", draw));
        s.machines.back().runDays = {last - 1};
        s.machines.back().clockOffsetDays = -400;
        return s;
    }
    if (trait == 2) {
        FleetShop s = baseShop(shop, IdForm::lettered, draw);
        s.silent = true;
        s.machines.push_back(machineOf(shop, MachineRole::serverWithClient, "SERVIDOR", draw));
        // Well before the plan's failing days (lastDay - 4 and - 3), so this shop holds no record
        // of them.
        s.machines.back().runDays = {last - 35};
        return s;
    }
    FleetShop s = baseShop(shop, IdForm::longDigits, draw);
    s.machines.push_back(machineOf(shop, MachineRole::clientOnly, "CAIXA1", draw));
    s.machines.back().runDays = {last};
    return s;
}

// Oldest first, as historyStart relies on: day 100 with count 3 gives 98, 99, 100.
std::vector<int64_t> runsEndingOn(int64_t day, int count) {
    std::vector<int64_t> days;
    for (int i = count - 1; i >= 0; --i) days.push_back(day - i);
    return days;
}

FleetShop ordinaryShop(int shop, const FleetPlan& plan, Draw* draw) {
    FleetShop s = baseShop(shop, static_cast<IdForm>(draw->below(3)), draw);
    // baseShop has drawn a list with the failing network already; one shop in three, on average,
    // draws a new one without it.
    if (draw->below(3) == 0) s.networks = networksOf(shop, false, draw);
    const bool twoMachines = draw->below(3) == 0;
    // The second draw is made only for a shop with one machine, so about 2 shops in 15 are
    // client-only.
    const bool clientOnly = !twoMachines && draw->below(5) == 0;
    s.machines.push_back(
        machineOf(shop, clientOnly ? MachineRole::clientOnly : MachineRole::serverWithClient,
                  clientOnly ? "CAIXA1" : "SERVIDOR", draw));
    if (twoMachines) s.machines.push_back(machineOf(shop, MachineRole::clientOnly, "CAIXA2", draw));
    for (FleetMachine& machine : s.machines) {
        // About one machine in five packs on 2 or 3 days in a row, the others once, ending on the
        // last day or the day before.
        const int runs = draw->below(5) == 0 ? 2 + static_cast<int>(draw->below(2)) : 1;
        machine.runDays = runsEndingOn(plan.lastDay - draw->below(2), runs);
        if (draw->below(7) == 0) setLowGrades(&machine);
    }
    return s;
}

}  // namespace

int64_t dayNumber(int year, int month, int day) {
    // Days from civil, after H. Hinnant's algorithm.
    year -= month <= 2;
    // Years start in March here, which puts the leap day last. An era is 400 years or 146097 days,
    // and the - 399 makes the division round down for negative years. 1970-01-01 counts as year
    // 1969, era 4, day of year 306, and comes out as 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilDay(int64_t number, int* year, int* month, int* day) {
    number += 719468;
    const int64_t era = (number >= 0 ? number : number - 146096) / 146097;
    const int64_t dayOfEra = number - era * 146097;
    // Taking out the leap days first lets a plain division by 365 find the year.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months from March, 0 to 11: day 306 gives 10, which is January. The month must be set before
    // the year, since January and February belong to the next calendar year.
    const int64_t shifted = (5 * dayOfYear + 2) / 153;
    *day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    *month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    *year = static_cast<int>(yearOfEra + era * 400 + (*month <= 2));
}

// 5 March 2024 is "05/03/2024" for reader, "2024-03-05" for iso and "20240305" for compact.
std::string dayText(int64_t number, DayForm form) {
    int year = 0, month = 0, day = 0;
    civilDay(number, &year, &month, &day);
    char text[16];
    if (form == DayForm::reader)
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year);
    if (form == DayForm::iso) std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    if (form == DayForm::compact)
        std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}

FleetPlan planFleet(int shops, uint32_t seed, int64_t lastDay) {
    FleetPlan plan;
    plan.lastDay = lastDay;
    plan.failingNetwork = "REDE";
    plan.failingDays = {lastDay - 4, lastDay - 3};
    // The + 1 keeps the state from starting at 0 for seed 0.
    Draw draw{seed * 0x9E3779B97F4A7C15ull + 1};
    // Which shops carry the traits is the seed's choice too.
    std::vector<int> order(static_cast<size_t>(shops));
    for (int i = 0; i < shops; ++i) order[static_cast<size_t>(i)] = i;
    // A Fisher-Yates shuffle, so order stays a permutation and each trait falls to one shop. With
    // fewer than four shops only the traits below the count appear.
    for (int i = shops - 1; i > 0; --i)
        std::swap(order[static_cast<size_t>(i)], order[draw.below(static_cast<uint32_t>(i + 1))]);
    for (int shop = 0; shop < shops; ++shop) {
        const int trait = order[static_cast<size_t>(shop)];
        plan.shops.push_back(trait < 4 ? specialShop(trait, shop, plan, &draw)
                                       : ordinaryShop(shop, plan, &draw));
        // The shop of trait 3 has one machine with one run day, so 0 is the only index either list
        // has.
        if (trait == 3) plan.damaged = {shop, 0, 0};
    }
    return plan;
}

}  // namespace samplefleet
