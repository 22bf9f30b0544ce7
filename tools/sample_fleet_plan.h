// The plan of a sample fleet: its shops, their machines, when each machine is
// packed and what ails it, drawn from a seed so that a seed always gives the
// same fleet. Days are counted from 1 January 1970.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samplefleet {

enum class MachineRole { serverWithClient, clientOnly };

// A day of the fleet's calendar: "2016-11-18" and back.
int64_t dayNumber(int year, int month, int day);
void civilDay(int64_t number, int* year, int* month, int* day);
// "dd/mm/yyyy" as the reader writes days, "yyyy-mm-dd" as faketime.sh takes
// them, "yyyymmdd" in a file name.
enum class DayForm { reader, iso, compact };
std::string dayText(int64_t number, DayForm form = DayForm::reader);

// A network as a shop's settings name it (App<index>), and how much of the
// shop's traffic it carries.
struct ShopNetwork {
    int index = 0;
    std::string written;  // as the setting spells it ("rede , 1", "  REDE")
    std::string name;     // the name the desk matches across shops
    int weight = 1;
};

struct FleetMachine {
    std::string computer;
    MachineRole role = MachineRole::serverWithClient;
    int grades[3] = {7, 7, 7};
    // Days the machine's clock is off at packing (0 when right).
    int clockOffsetDays = 0;
    uint32_t seed = 0;
    std::vector<int64_t> runDays;  // the true days it is packed on, in order
};

struct FleetShop {
    std::string name, city;
    std::string serverId;  // CGR_Id as the settings give it; empty for one shop
    std::string clientId;  // ServerAddress's second token
    std::string serverAddress;
    std::vector<ShopNetwork> networks;
    std::vector<FleetMachine> machines;
    bool silent = false;
};

// The bundle whose entry is damaged after packing.
struct DamagedBundle {
    int shop = -1, machine = 0, run = 0;
};

struct FleetPlan {
    int64_t lastDay = 0;  // the desk's day: the newest runs are on it
    int periodDays = 7;   // each run's period ends on its day
    std::string failingNetwork;
    std::vector<int64_t> failingDays;  // when it fails in every shop that uses it
    std::vector<FleetShop> shops;
    DamagedBundle damaged;
};

FleetPlan planFleet(int shops, uint32_t seed, int64_t lastDay);

// The share of a network's records that fail on its failing days, in percent.
constexpr int failingShare = 75;

// A machine's computer name: what unshare's hostname can take and Windows
// keeps (15 characters at most).
constexpr size_t computerNameMost = 15;

}  // namespace samplefleet
