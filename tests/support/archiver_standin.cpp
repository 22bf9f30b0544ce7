// An archiver that misbehaves on purpose, put in front of the real one by the
// whole-program tests (copied as "7za" into the folder the packer runs in).
// ZV_STANDIN says how:
//   lie      exits 0 and writes nothing;
//   garbage  for "a", writes bytes that are no zip over the archive and exits
//            ZV_STANDIN_EXIT (default 0); other commands go to the real archiver;
//   slow     waits ZV_STANDIN_SECONDS (default 4), then runs the real archiver;
//   trickle  an honest archiver on a slow disk: for the first "a" of a run
//            (ZV_STANDIN_MARK is not there yet), reports progress on its
//            output twice a second for ZV_STANDIN_SECONDS, then runs the real
//            archiver; other runs go to the real archiver at once;
//   warn     for the first "a" of a run, runs the real archiver and, when it
//            succeeded, prints a warning and exits 1, as an archiver that
//            could not read a file; a later "a" exits ZV_STANDIN_EXIT at once
//            when that is set, and goes to the real archiver otherwise;
//   stall    for "a", begins the archive's temporary file (<archive>.tmp) as
//            an archiver updating it does, then hangs for ZV_STANDIN_SECONDS;
//   hold     is no archiver: holds the file named by its first argument open
//            without sharing for ZV_STANDIN_SECONDS, as a program of the shop
//            that keeps its log locked; with ZV_STANDIN_SHARE=rwd it shares
//            reading, writing and deleting, as a virus scanner does. A file
//            that is not there yet is waited for (up to ten minutes) and held
//            as soon as it appears, as a scanner holds each new file.
// The real archiver is ZV_REAL_ARCHIVER (default "7za-real", looked for where
// programs are). ZV_STANDIN_TIMES names a file that each run of the real
// archiver appends a line to: its command and the milliseconds it took (for
// bench/packer_run.sh). ZV_STANDIN_MARK names a file created when the stand-in starts;
// ZV_STANDIN_HELD one created once the file is held, and ZV_STANDIN_RELEASE
// one whose appearance ends the hold.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

const char* setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

void appendTime(const char* command, uint32_t milliseconds) {
    const char* times = std::getenv("ZV_STANDIN_TIMES");
    std::FILE* file = times && *times ? std::fopen(times, "a") : nullptr;
    if (!file) return;
    std::fprintf(file, "%s %u\n", command, static_cast<unsigned>(milliseconds));
    std::fclose(file);
}

int runReal(int argc, char** argv) {
    std::vector<const char*> arguments(argv + 1, argv + argc);
    uint32_t exitCode = 0;
    const uint32_t start = platform::tickCount();
    if (!platform::runProgram(setting("ZV_REAL_ARCHIVER", "7za-real"), arguments.data(),
                              static_cast<int>(arguments.size()), false, &exitCode)) {
        std::fprintf(stderr, "archiver stand-in: the real archiver did not start\n");
        return 2;
    }
    appendTime(argc > 1 ? argv[1] : "-", platform::tickCount() - start);
    return static_cast<int>(exitCode);
}

// The archive of an "a" command: the argument after "--".
const char* archiveArgument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) return argv[i + 1];
    return nullptr;
}

void touch(const char* path) {
    if (std::FILE* file = path ? std::fopen(path, "w") : nullptr) std::fclose(file);
}

bool exists(const char* path) {
    return path && platform::fileAttributes(path) != platform::invalidFileAttributes;
}

void trickle(uint32_t seconds) {
    for (uint32_t half = 0; half < 2 * seconds; ++half) {
        std::printf("%3u%%\n", half * 50 / seconds);
        std::fflush(stdout);
        platform::sleepMilliseconds(500);
    }
}

int stall(const char* archive, uint32_t seconds) {
    const std::string temporary = std::string(archive ? archive : "") + ".tmp";
    std::FILE* file = archive ? std::fopen(temporary.c_str(), "wb") : nullptr;
    if (!file) return 2;
    std::fputs("PK\x03\x04 the start of an archive that never ends\n", file);
    std::fclose(file);
    platform::sleepMilliseconds(1000u * seconds);
    return 2;
}

int hold(const char* path, uint32_t seconds) {
    const uint32_t share = std::strcmp(setting("ZV_STANDIN_SHARE", ""), "rwd") == 0
                               ? platform::shareRead | platform::shareWrite | platform::shareDelete
                               : platform::shareNone;
    platform::FileHandle file = platform::invalidFile;
    for (int tries = 0; tries < 60000 && file == platform::invalidFile; ++tries) {
        file = platform::createFile(path, platform::genericRead, share, platform::openExisting, 0);
        if (file == platform::invalidFile) platform::sleepMilliseconds(10);
    }
    if (file == platform::invalidFile) return 2;
    touch(std::getenv("ZV_STANDIN_HELD"));
    // Held until the test says so (ZV_STANDIN_RELEASE appears) or the time is up.
    const char* release = std::getenv("ZV_STANDIN_RELEASE");
    for (uint32_t waited = 0; waited < 10 * seconds; ++waited) {
        if (release && platform::fileAttributes(release) != platform::invalidFileAttributes) break;
        platform::sleepMilliseconds(100);
    }
    platform::closeFile(file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::prepareProcess();
    std::string mode = setting("ZV_STANDIN", "");
    uint32_t seconds = static_cast<uint32_t>(std::atoi(setting("ZV_STANDIN_SECONDS", "4")));
    if (mode == "hold") return argc > 1 ? hold(argv[1], seconds) : 2;
    const bool adding = argc > 1 && std::strcmp(argv[1], "a") == 0;
    const bool firstRun = !exists(std::getenv("ZV_STANDIN_MARK"));
    touch(std::getenv("ZV_STANDIN_MARK"));
    if (mode == "lie") return 0;
    if (mode == "garbage" && adding) {
        const char* archive = archiveArgument(argc, argv);
        std::FILE* file = archive ? std::fopen(archive, "wb") : nullptr;
        if (!file) return 2;
        std::fputs("these bytes are no zip archive\n", file);
        std::fclose(file);
        return std::atoi(setting("ZV_STANDIN_EXIT", "0"));
    }
    if (mode == "stall" && adding) return stall(archiveArgument(argc, argv), seconds);
    if (mode == "warn" && adding && !firstRun && std::getenv("ZV_STANDIN_EXIT"))
        return std::atoi(setting("ZV_STANDIN_EXIT", "0"));
    if (mode == "warn" && adding && firstRun) {
        const int real = runReal(argc, argv);
        if (real != 0) return real;
        std::printf("WARNING: aviso do substituto\n");
        return 1;
    }
    if (mode == "trickle" && adding && firstRun) trickle(seconds);
    if (mode == "slow") platform::sleepMilliseconds(1000u * seconds);
    return runReal(argc, argv);
}
