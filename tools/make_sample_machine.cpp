// Builds a small Windows machine with Zelvo installed, as a Wine prefix folder:
//   make_sample_machine <prefix folder> [unix user]
// Server (protected CGR_Id and SolutionIdx, network names), client, Tubrix
// tunnel, logs dated over the last 120 days in every name form the packer
// selects (each last written on its day), history files for several
// terminals whose records fall in the shop's opening hours of the two weeks
// before the machine's date, and the user's Desktop. The folder is made anew. The Desktop is
// C:\users\<user>\Desktop, where Wine keeps it for the Linux user, so the prefix serves the Linux
// build and the Windows build under Wine alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/history_writer.h"
#include "tools/setting_cipher.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t volumeSerial = 0x5A3C91E2u;

// A file last written at when: the clock of a test that fixes the date does
// not reach the times the file system gives the files it writes.
void write(const fs::path& file, const std::string& bytes, std::time_t when) {
    fs::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            std::exit(1);
        }
    }
    using namespace std::chrono;
    fs::last_write_time(file, file_clock::from_sys(system_clock::from_time_t(when)));
}

std::string protectedValue(const char* section, const char* key, const char* value) {
    char hex[1025];
    if (!encipherSettingValue(section, key, value, volumeSerial, hex, sizeof hex)) std::exit(1);
    return hex;
}

// The format is the caller's ("%y%m%d" among them: the product's names do
// use two-digit years).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string day(const std::tm& date, const char* format) {
    char text[64];
    std::strftime(text, sizeof text, format, &date);
    return text;
}
#pragma GCC diagnostic pop

// A few lines of a log, so the files are not empty.
std::string logLines(const std::string& name, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += name + " linha " + std::to_string(i + 1) + ": operacao registrada\r\n";
    return text;
}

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
        list.push_back(historywriter::realisticRecord(recordSeed,
                                                      day(*std::localtime(&when), "%y%m%d%H%M%S")));
    }
    // The file holds them in the order they were made, as a shop's does.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.data.compare(2, 12, b.data, 2, 12) < 0;
    });
    return historywriter::historyFile(list);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <prefix folder> [unix user]\n", argv[0]);
        return 2;
    }
    fs::path prefix = argv[1];
    std::string user = argc > 2 ? argv[2] : (std::getenv("USER") ? std::getenv("USER") : "root");
    const std::time_t now = std::time(nullptr);
    fs::remove_all(prefix);
    fs::path c = prefix / "drive_c";
    fs::create_directories(c / "windows" / "system32");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    fs::create_directory_symlink("/", prefix / "dosdevices" / "z:");
    char serial[16];
    std::snprintf(serial, sizeof serial, "%08x", volumeSerial);
    write(c / ".windows-serial", std::string(serial) + "\n", now);

    // 64-bit Windows: the 32-bit programs' keys live under Wow6432Node.
    write(prefix / "system.reg",
          "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
          "[Software\\\\Wow6432Node\\\\ORVEL\\\\Zelvo Servidor] 1797424307\n"
          "\"AppData\"=\"C:\\\\Zelvo\\\\Servidor\"\n"
          "\"IniFile\"=\"C:\\\\Zelvo\\\\Servidor\\\\Zelvo.ini\"\n"
          "\"VPNName\"=\"TUBRIX\"\n\n"
          "[Software\\\\Wow6432Node\\\\ORVEL\\\\Zelvo Cliente] 1797424307\n"
          "\"AppData\"=\"C:\\\\Zelvo\\\\Cliente\"\n\n"
          "[Software\\\\Wow6432Node\\\\Welmar\\\\Tubrix] 1797424307\n"
          "\"Dados\"=\"C:\\\\Welmar\\\\Tubrix\"\n",
          now);
    std::string desktop = "C:\\\\users\\\\" + user + "\\\\Desktop";
    write(prefix / "user.reg",
          "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
          "#arch=win64\n\n"
          "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] "
          "1797424307\n"
          "\"Desktop\"=\"" +
              desktop + "\"\n",
          now);
    fs::create_directories(c / "users" / user / "Desktop");

    fs::path server = c / "Zelvo" / "Servidor";
    write(server / "Zelvo.ini",
          "[CGR]\r\nCGR_Id=" + protectedValue("CGR", "CGR_Id", "12") + "\r\n\r\n" +
              "[Manager]\r\nSolutionIdx=" + protectedValue("Manager", "SolutionIdx", "0") +
              "\r\n\r\n" +
              "[Terminal]\r\nApp00=CIELO, 1\r\nApp01=REDE\r\nApp02=GETNET\r\nApp03=STONE\r\n"
              "App04=SAFRAPAY\r\nApp05=BANRISUL\r\nApp06=SICREDI\r\nApp07=  VERO , 2\r\n"
              "App08=ELO\r\nApp09=AMEX\r\nApp10=HIPERCARD\r\n"
              "MuxxApp128=SODEXO\r\nMuxxApp129=TICKET\r\n",
          now);
    fs::path client = c / "Zelvo" / "Cliente";
    write(client / "Zelvo.ini", "[Client]\r\nServerAddress=192.168.0.10:777\r\n", now);

    // Logs of the last 120 days, in every name form the packer selects, and a
    // few it must leave alone.
    for (int back = 0; back < 120; ++back) {
        std::time_t when = now - static_cast<std::time_t>(back) * 86400;
        std::tm date = *std::localtime(&when);
        std::string yymmdd = day(date, "%y%m%d");
        write(server / "Log" / ("ZVServ_" + yymmdd + ".log"), logLines("servidor", 5 + back % 7),
              when);
        write(server / "Log" / ("Trace_" + yymmdd + "_1.txt"), logLines("trace", 3), when);
        write(client / "Log" / (day(date, "%Y%m%d") + ".F00"), logLines("F00", 4), when);
        write(client / "Log" / ("ZVCli_" + yymmdd + ".log"), logLines("cliente", 4 + back % 5),
              when);
        write(client / "Log" / ("ZVCli_" + yymmdd + ".bak"), "not selected\r\n", when);
    }
    write(server / "Log" / "PPfnc_servidor.log", logLines("PPfnc", 3), now);
    write(server / "Log" / "outro.log", "not selected\r\n", now);
    write(client / "Log" / "PPfnc_cliente.log", logLines("PPfnc", 2), now);
    write(client / "Log" / "Resultado_Benchmark_160818.txt", "resultado antigo\r\n", now);

    for (uint32_t terminal : {0u, 1u, 2u, 7u, 50u}) {
        char name[16];
        std::snprintf(name, sizeof name, "term_%02u.hst", terminal);
        write(server / "Data" / name,
              historyOf(terminal + 1, 150 + static_cast<int>(terminal) * 10, now), now);
    }
    write(client / "Data" / "term_10.hst", historyOf(99, 40, now), now);

    // The tunnel turns its log: the older, the higher the number.
    fs::path tubrix = c / "Welmar" / "Tubrix" / "log";
    write(tubrix / "Tubrix.log", logLines("tunel", 6), now);
    write(tubrix / "Tubrix.log.1", logLines("tunel", 6), now - 86400);
    write(tubrix / "Tubrix.log.2", logLines("tunel", 6), now - 2 * 86400);
    write(tubrix / "Tubrix.log.7", "not selected\r\n", now - 7 * 86400);

    std::printf("Sample machine ready in %s (Desktop C:\\users\\%s\\Desktop)\n", prefix.c_str(),
                user.c_str());
    return 0;
}
