// The program the process tests start. Its first argument says what to do:
//   exit N               writes a line to standard output and one to standard
//                        error, then exits with N;
//   read                 reads standard input to its end and says how many bytes;
//   hold FILE MARK       holds FILE open without sharing, creates MARK, sleeps;
//   parent FILE MARK     starts itself with "hold FILE MARK" and waits for it;
//   nap                  sleeps half a minute;
//   grow FILE SECONDS    adds a byte to FILE (standard output for "-") four
//                        times a second for SECONDS, then exits 0.
// Sleeping is bounded, so a helper the test could not end goes by itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr uint32_t longestSleepSeconds = 300;

int hold(const char* file, const char* mark) {
    platform::FileHandle held = platform::createFile(file, platform::genericWrite,
                                                     platform::shareNone, platform::openAlways, 0);
    if (held == platform::invalidFile) return 2;
    platform::FileHandle marker = platform::createFile(
        mark, platform::genericWrite, platform::shareRead, platform::createAlways, 0);
    if (marker != platform::invalidFile) platform::closeFile(marker);
    for (uint32_t second = 0; second < longestSleepSeconds; ++second)
        platform::sleepMilliseconds(1000);
    platform::closeFile(held);
    return 0;
}

int startHolder(const char* self, const char* file, const char* mark) {
    const char* arguments[] = {"hold", file, mark};
    uint32_t exitCode = 0;
    return platform::runProgram(self, arguments, 3, false, &exitCode) ? static_cast<int>(exitCode)
                                                                      : 2;
}

// One byte more at the file's end: opened and closed each time, as the size
// is watched from outside.
bool addByte(const char* file) {
    if (std::strcmp(file, "-") == 0)
        return std::fputc('.', stdout) != EOF && std::fflush(stdout) == 0;
    platform::FileHandle held =
        platform::createFile(file, platform::genericWrite,
                             platform::shareRead | platform::shareWrite, platform::openAlways, 0);
    if (held == platform::invalidFile) return false;
    uint32_t written = 0;
    const bool added =
        platform::setFilePointer(held, 0, platform::fileEnd) != platform::invalidSetFilePointer &&
        platform::writeFile(held, ".", 1, &written) && written == 1;
    platform::closeFile(held);
    return added;
}

int grow(const char* file, const char* seconds) {
    for (int quarter = 0; quarter < 4 * std::atoi(seconds); ++quarter) {
        if (!addByte(file)) return 2;
        platform::sleepMilliseconds(250);
    }
    return 0;
}

int readInput() {
    unsigned long bytes = 0;
    while (std::fgetc(stdin) != EOF) ++bytes;
    std::printf("%lu bytes read\n", bytes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::prepareProcess();
    if (argc >= 3 && std::strcmp(argv[1], "exit") == 0) {
        std::printf("to standard output\n");
        std::fflush(stdout);
        std::fprintf(stderr, "to standard error\n");
        return std::atoi(argv[2]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "read") == 0) return readInput();
    // A file in its current folder, to show where it was started.
    if (argc >= 2 && std::strcmp(argv[1], "here") == 0) {
        std::FILE* file = std::fopen("here.txt", "w");
        return file && std::fclose(file) == 0 ? 0 : 2;
    }
    if (argc >= 2 && std::strcmp(argv[1], "nap") == 0) {
        platform::sleepMilliseconds(30000);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "hold") == 0) return hold(argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "grow") == 0) return grow(argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "parent") == 0)
        return startHolder(argv[0], argv[2], argv[3]);
    std::fprintf(stderr,
                 "process_helper: exit N | read | here | hold FILE MARK | parent FILE MARK | nap | "
                 "grow FILE S\n");
    return 2;
}
