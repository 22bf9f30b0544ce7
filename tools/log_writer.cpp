/*
 * Makes log text in memory from a seeded pseudo-random stream and writes it out as dated daily
 * files. logText puts a rising time before each event that logEvent picks, until the wanted size
 * is reached; writeDayLogs calls it four times per day with different seeds. The text depends on
 * the seed and size alone, while the file names follow the clock.
 */
#include "tools/log_writer.h"

#include <cstdio>
#include <ctime>
#include <fstream>

namespace logwriter {

namespace {

namespace fs = std::filesystem;

struct Random {
    // Zero is a fixed point of the shifts below, so the state must start at another value.
    uint32_t state;
    uint32_t below(uint32_t bound) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % bound;
    }
};

// One event of a day's log.
std::string logEvent(Random& random) {
    // The bound of the draw that indexes this list must match its number of names.
    static const char* const networks[] = {"CIELO", "REDE", "GETNET", "STONE", "SAFRAPAY", "VERO"};
    char text[160];
    const uint32_t kind = random.below(6);
    if (kind == 0)
        std::snprintf(text, sizeof text,
                      "[TEF] venda aprovada NSU %06u valor %u,%02u rede %s aut %06u",
                      random.below(1000000), random.below(900) + 1, random.below(100),
                      networks[random.below(6)], random.below(1000000));
    else if (kind == 1)
        std::snprintf(text, sizeof text, "[TEF] consulta do terminal %02u: resposta %02u em %u ms",
                      random.below(50), random.below(100), random.below(3000) + 20);
    else if (kind == 2)
        std::snprintf(text, sizeof text, "[SRV] conexao de 192.168.%u.%u:%u aceita",
                      random.below(4), random.below(254) + 1, 49152 + random.below(16000));
    else if (kind == 3)
        std::snprintf(text, sizeof text, "[PDV] cupom %06u item %u quantidade %u preco %u,%02u",
                      random.below(1000000), random.below(40) + 1, random.below(12) + 1,
                      random.below(500), random.below(100));
    else if (kind == 4)
        std::snprintf(text, sizeof text,
                      "[FILA] %u mensagem(ns) pendente(s), a mais antiga ha %u s", random.below(30),
                      random.below(600));
    else
        std::snprintf(text, sizeof text,
                      "[ARQ] erro %u ao abrir C:\\Zelvo\\Servidor\\Data\\term_%02u.hst, "
                      "nova tentativa em %u ms",
                      random.below(120) + 1, random.below(50), 100 * (random.below(9) + 1));
    return text;
}

void write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::string logText(uint32_t seed, size_t bytes) {
    // The 1 added keeps seed 0 from starting the stream at zero.
    Random random{seed * 2654435761u + 1};
    std::string text;
    // The last line may pass the wanted size; the extra room covers it without another allocation.
    text.reserve(bytes + 256);
    // 06:00, in milliseconds since midnight.
    uint32_t millisecond = 6 * 3600 * 1000;
    while (text.size() < bytes) {
        // Steps average about 10 seconds, so the 18 hours to midnight hold some 6,500 lines; a
        // longer log goes on at 00:00 through the % 24 below.
        millisecond += random.below(20000);
        char time[24];
        std::snprintf(time, sizeof time, "%02u:%02u:%02u.%03u ", millisecond / 3600000 % 24,
                      millisecond / 60000 % 60, millisecond / 1000 % 60, millisecond % 1000);
        text += time + logEvent(random) + "\r\n";
    }
    return text;
}

// The product's names use two-digit years.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
void writeDayLogs(const fs::path& serverLog, const fs::path& clientLog, int days, size_t bytes) {
    // Read once, so that all files count back from the same moment even if midnight passes during
    // the run.
    const std::time_t now = std::time(nullptr);
    for (int back = 0; back < days; ++back) {
        const std::time_t when = now - static_cast<std::time_t>(back) * 86400;
        // Copied at once, because localtime returns a pointer to storage that later calls may
        // overwrite.
        const std::tm date = *std::localtime(&when);
        char yymmdd[16], yyyymmdd[16];
        std::strftime(yymmdd, sizeof yymmdd, "%y%m%d", &date);
        std::strftime(yyyymmdd, sizeof yyyymmdd, "%Y%m%d", &date);
        // Four seeds per day, 0 to 3 for today and 4 to 7 for yesterday, so no two files of a run
        // share one.
        const uint32_t seed = static_cast<uint32_t>(back) * 4;
        write(serverLog / ("ZVServ_" + std::string(yymmdd) + ".log"), logText(seed, bytes));
        write(serverLog / ("Trace_" + std::string(yymmdd) + "_1.txt"), logText(seed + 1, bytes));
        write(clientLog / ("ZVCli_" + std::string(yymmdd) + ".log"), logText(seed + 2, bytes));
        write(clientLog / (std::string(yyyymmdd) + ".F00"), logText(seed + 3, bytes));
    }
}
#pragma GCC diagnostic pop

}  // namespace logwriter
