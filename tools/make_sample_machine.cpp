// Builds a small Windows machine with Zelvo installed, as a Wine prefix folder:
//   make_sample_machine <prefix folder> [unix user]
// Server (protected CGR_Id and SolutionIdx, network names), client, Tubrix
// tunnel, logs dated over the last 120 days in every name form the packer
// selects (each last written on its day), history files for several
// terminals whose records fall in the shop's opening hours of the two weeks
// before the machine's date, and the user's Desktop. The folder is made anew. The Desktop is
// C:\users\<user>\Desktop, where Wine keeps it for the Linux user, so the prefix serves the Linux
// build and the Windows build under Wine alike.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/history_writer.h"
#include "tools/sample_machine.h"

namespace fs = std::filesystem;
using namespace samplemachine;

namespace {

// When a shop's record was made: a day of the two weeks before now, in the
// opening hours (08:00 to 21:59), never after now.
std::time_t recordTime(std::time_t now, uint32_t draw) {
    std::tm date = *std::localtime(&now);
    date.tm_mday -= static_cast<int>(draw % 14);
    date.tm_hour = 8 + static_cast<int>(draw / 14 % 14);
    date.tm_min = static_cast<int>(draw / 196 % 60);
    date.tm_sec = static_cast<int>(draw / 11760 % 60);
    date.tm_isdst = -1;
    std::time_t when = std::mktime(&date);
    return when > now ? when - 14 * 86400 : when;
}

std::string historyOf(uint32_t seed, int records, std::time_t now) {
    std::vector<historywriter::Record> list;
    for (int i = 0; i < records; ++i) {
        const uint32_t recordSeed = seed * 7919 + static_cast<uint32_t>(i);
        const std::time_t when = recordTime(now, recordSeed * 2654435761u >> 8);
        list.push_back(historywriter::realisticRecord(
            recordSeed, dayText(*std::localtime(&when), "%y%m%d%H%M%S")));
    }
    return historyInOrder(list);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <prefix folder> [unix user]\n", argv[0]);
        return 2;
    }
    MachineLayout machine;
    machine.prefix = argv[1];
    machine.user = argc > 2 ? argv[2] : (std::getenv("USER") ? std::getenv("USER") : "root");
    machine.tubrix = Component::installed;
    machine.serverId = "12";
    machine.terminalLines =
        "App00=CIELO, 1\r\nApp01=REDE\r\nApp02=GETNET\r\nApp03=STONE\r\n"
        "App04=SAFRAPAY\r\nApp05=BANRISUL\r\nApp06=SICREDI\r\nApp07=  VERO , 2\r\n"
        "App08=ELO\r\nApp09=AMEX\r\nApp10=HIPERCARD\r\n"
        "MuxxApp128=SODEXO\r\nMuxxApp129=TICKET\r\n";
    machine.clientAddress = "192.168.0.10:777";
    const std::time_t now = std::time(nullptr);
    writeMachine(machine, now);
    const fs::path server = serverFolder(machine);
    const fs::path client = clientFolder(machine);
    // Logs of the last 120 days, in every name form the packer selects, and a
    // few it must leave alone.
    for (int back = 0; back < 120; ++back) {
        std::time_t when = now - static_cast<std::time_t>(back) * 86400;
        std::tm date = *std::localtime(&when);
        std::string yymmdd = dayText(date, "%y%m%d");
        writeFile(server / "Log" / ("ZVServ_" + yymmdd + ".log"),
                  logLines("servidor", 5 + back % 7), when);
        writeFile(server / "Log" / ("Trace_" + yymmdd + "_1.txt"), logLines("trace", 3), when);
        writeFile(client / "Log" / (dayText(date, "%Y%m%d") + ".F00"), logLines("F00", 4), when);
        writeFile(client / "Log" / ("ZVCli_" + yymmdd + ".log"), logLines("cliente", 4 + back % 5),
                  when);
        writeFile(client / "Log" / ("ZVCli_" + yymmdd + ".bak"), "not selected\r\n", when);
    }
    writeFile(server / "Log" / "PPfnc_servidor.log", logLines("PPfnc", 3), now);
    writeFile(server / "Log" / "outro.log", "not selected\r\n", now);
    writeFile(client / "Log" / "PPfnc_cliente.log", logLines("PPfnc", 2), now);
    writeFile(client / "Log" / "Resultado_Benchmark_160818.txt", "resultado antigo\r\n", now);

    for (uint32_t terminal : {0u, 1u, 2u, 7u, 50u}) {
        char name[16];
        std::snprintf(name, sizeof name, "term_%02u.hst", terminal);
        writeFile(server / "Data" / name,
                  historyOf(terminal + 1, 150 + static_cast<int>(terminal) * 10, now), now);
    }
    writeFile(client / "Data" / "term_10.hst", historyOf(99, 40, now), now);

    // The tunnel turns its log: the older, the higher the number.
    fs::path tubrix = tubrixFolder(machine) / "log";
    writeFile(tubrix / "Tubrix.log", logLines("tunel", 6), now);
    writeFile(tubrix / "Tubrix.log.1", logLines("tunel", 6), now - 86400);
    writeFile(tubrix / "Tubrix.log.2", logLines("tunel", 6), now - 2 * 86400);
    writeFile(tubrix / "Tubrix.log.7", "not selected\r\n", now - 7 * 86400);

    std::printf("Sample machine ready in %s (Desktop C:\\users\\%s\\Desktop)\n",
                machine.prefix.c_str(), machine.user.c_str());
    return 0;
}
