/*
 * Turns the operation counts into grades, gathers the machine's configuration, and both prints and
 * files the result. showResults drives this: it prints the grades, queries and prints one part of
 * the configuration after another, then hands the same values to writeReport, which appends a
 * longer block with the date and the counts. Both go through the put helpers, which send a line to
 * whichever output the LineSink names, so the lines they share read alike. The uptime comes in
 * with the run and is not measured again, so console and file agree on it.
 */
#include "benchmark/report.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/clock.h"
#include "common/retry_open.h"
#include "platform/platform.h"

// The brand text comes from CPUID through the compiler's intrinsics header;
// other processors have no such instruction and get an empty brand.
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define ZV_HAVE_CPUID 1
#else
// Without the instruction cpuid answers zeros, so the highest extended leaf reads as 0 and the
// brand loop skips all three parts.
#define ZV_HAVE_CPUID 0
#endif

// A const at namespace scope is private to its source file unless declared extern first; the
// declaration in report.h is what lets other files link to this one.
const char benchmarkVersion[] = "1.08";

namespace {

const char separatorLine[] =
    "---------------------------------------------------------------------\r\n";

struct GradeBounds {
    uint32_t low;
    uint32_t high;
};

// Counts of 10-second phases on reference machines: grade 1 at or below low,
// 10 at or above high.
const GradeBounds gradeBounds[3] = {
    {82503, 640308},  // crypto
    {83, 10725},      // write
    {45681, 321020},  // read
};

// Indexed by workload kind, as are gradeBounds and countFormats, so the three tables must keep the
// order crypto, write, read.
const char* const gradeFormats[3] = {
    "Criptografia     NOTA: %d\r\n",
    "Escrita          NOTA: %d\r\n",
    "Leitura          NOTA: %d\r\n",
};

const char* const countFormats[3] = {
    "Foram realizadas %d operacoes de criptografia\r\n\r\n",
    "Foram realizadas %d operacoes de escrita\r\n\r\n",
    "Foram realizadas %d operacoes de leitura\r\n\r\n",
};

// In %12.12s the first 12 pads a short number on the left and the second cuts a long one, so the
// MB column keeps its place for any size.
const char diskTotalFormat[] = "Espaco total     (HD) =        %12.12s MB\r\n";
const char diskFreeFormat[] = "Espaco livre     (HD) =        %12.12s MB\r\n";
const char diskUsedFormat[] = "Espaco utilizado (HD) =        %12.12s MB\r\n";
const char memoryTotalFormat[] = "Memoria total   (RAM) =        %12.12s MB\r\n";
const char memoryFreeFormat[] = "Memoria livre   (RAM) =        %12.12s MB\r\n";

constexpr unsigned megabyteShift = 20;

// The registers are stored in the order a, b, c, d, which is the order the brand text runs through
// them; processorNameUpTo depends on it.
void cpuid(uint32_t leaf, uint32_t registers[4]) {
#if ZV_HAVE_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    registers[0] = a;
    registers[1] = b;
    registers[2] = c;
    registers[3] = d;
#else
    (void)leaf;
    registers[0] = registers[1] = registers[2] = registers[3] = 0;
#endif
}

// A report line goes to the console, or to the result file when one is open.
// A file that fails a write takes nothing more; the failure's error is kept
// for the message.
struct LineSink {
    // Null stands for the console. writeReport has already turned away invalidFile before it
    // builds a sink.
    platform::FileHandle file;
    bool failed;
    // Meaningful only once failed is set.
    uint32_t error;
};

void put(LineSink& sink, const char* text) {
    if (sink.file == nullptr) {
        platform::consoleWrite(text);
        return;
    }
    if (sink.failed) return;
    uint32_t length = static_cast<uint32_t>(std::strlen(text));
    uint32_t written = 0;
    // A short write counts as a failure too, since the block would otherwise have a hole in it
    // with nothing reported.
    if (!platform::writeFile(sink.file, text, length, &written) || written != length) {
        sink.failed = true;
        sink.error = platform::lastError();
    }
}

// The report's lines are formats of its own tables, each with one value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void putFormatted(LineSink& sink, const char* format, const char* value) {
    char line[reportLineCapacity];
    // A computer name near its full 511 characters is cut to the line's capacity.
    if (std::snprintf(line, sizeof line, format, value) < 0) line[0] = '\0';
    put(sink, line);
}

void putMegabytes(LineSink& sink, const char* format, uint64_t megabytes) {
    char line[reportLineCapacity];
    formatMegabytesLine(line, format, megabytes);
    put(sink, line);
}

void putGrades(LineSink& sink, const int32_t counts[3]) {
    put(sink, "RESULTADO FINAL:\r\n\r\n");
    for (uint16_t kind = 0; kind < 3; ++kind) {
        char line[reportLineCapacity];
        std::snprintf(line, sizeof line, gradeFormats[kind], workloadGrade(counts[kind], kind));
        put(sink, line);
    }
}
#pragma GCC diagnostic pop

void putDisk(LineSink& sink, uint64_t diskFree, uint64_t diskTotal) {
    // Used is the difference of the rounded-down MB figures, as shown.
    uint64_t totalMegabytes = diskTotal >> megabyteShift;
    uint64_t freeMegabytes = diskFree >> megabyteShift;
    putMegabytes(sink, diskTotalFormat, totalMegabytes);
    putMegabytes(sink, diskFreeFormat, freeMegabytes);
    // Free must not exceed total, or the unsigned difference wraps. With 100.2 MB in all and 0.9
    // MB free the lines show 100, 0 and 100, which add up on the page although 99.3 MB are really
    // in use.
    putMegabytes(sink, diskUsedFormat, totalMegabytes - freeMegabytes);
}

void putMemory(LineSink& sink, uint64_t memoryTotal, uint64_t memoryFree) {
    putMegabytes(sink, memoryTotalFormat, memoryTotal >> megabyteShift);
    putMegabytes(sink, memoryFreeFormat, memoryFree >> megabyteShift);
}

void putUptime(LineSink& sink, const UptimeRecord& uptime) {
    char line[reportLineCapacity];
    formatUptimeLine(line, uptime);
    put(sink, line);
}

const char computerFormat[] = "Nome do computador:        %s\r\n";
const char osFormat[] = "Sistema Operacional:       %s\r\n";
const char processorFormat[] = "Processador:       %s\r\n";

}  // namespace

// The kind is checked before it indexes gradeBounds; 3 or more gives grade 0, which no real
// workload can get.
int workloadGrade(int32_t count, uint16_t kind) {
    if (kind > workloadRead) return 0;
    return scaleGrade(static_cast<uint32_t>(count), gradeBounds[kind].low, gradeBounds[kind].high);
}

// The two early returns leave low < count < high, so the subtraction cannot wrap and the divisor
// is at least 2. For crypto, 361406 gives 278903 * 10 / 557805 = 5, plus 1 is grade 6. The
// quotient is at most 9, so the last tenth below high already earns a 10.
int scaleGrade(uint32_t count, uint32_t low, uint32_t high) {
    if (count <= low) return 1;
    if (count >= high) return 10;
    // In 64 bits so that wide bounds cannot overflow the product.
    return static_cast<int>(static_cast<uint64_t>(count - low) * 10u / (high - low) + 1u);
}

// Ticks are milliseconds. 90061000 gives second 1, minute 1501 % 60 = 1 and 25 hours, which split
// into 1 day and 1 hour. The largest 32-bit count is 49 days 17:02:47.
UptimeRecord uptimeFromTicks(uint32_t ticks) {
    UptimeRecord uptime{};
    uptime.seconds = static_cast<int32_t>((ticks / 1000u) % 60u);
    uptime.minutes = static_cast<int32_t>((ticks / 60000u) % 60u);
    uint32_t hours = ticks / 3600000u;
    if (hours >= 24) {
        uptime.days = static_cast<int32_t>(hours / 24u);
        hours %= 24u;
    }
    uptime.hours = static_cast<int32_t>(hours);
    return uptime;
}

UptimeRecord computeUptime() {
    return uptimeFromTicks(platform::tickCount());
}

// On failure text is left untouched. An empty extra still leaves the space before it, so the text
// then ends in a blank.
uint16_t describeWindows(char* text) {
    platform::OsVersion version{};
    if (!platform::osVersion(&version)) return benchmarkVersionFailed;
    char described[osTextCapacity];
    std::snprintf(described, sizeof described, "WINDOWS %u v%u.%u b%u %s",
                  static_cast<unsigned>(version.platformId), static_cast<unsigned>(version.major),
                  static_cast<unsigned>(version.minor), static_cast<unsigned>(version.build),
                  version.extra);
    // The whole array is copied, not just the string, so text needs all osTextCapacity bytes even
    // for a short version.
    std::memcpy(text, described, sizeof described);
    return 0;
}

// Each of the three leaves yields 16 bytes, stored at 16 times its part number: part 1, register
// 2, byte 3 lands at 27. Skipped leaves leave their bytes alone and no terminator is written after
// byte 47, so the text ends properly only in a buffer the caller has cleared.
void processorNameUpTo(char* text, uint32_t highestLeaf) {
    std::memset(text, 0, 4);
    for (uint32_t part = 0; part < 3; ++part) {
        uint32_t leaf = 0x80000002u + part;
        if (leaf > highestLeaf) continue;
        uint32_t registers[4];
        cpuid(leaf, registers);
        // Each register's bytes, lowest first, as the processor spells the text.
        for (int r = 0; r < 4; ++r)
            for (int b = 0; b < 4; ++b)
                text[part * 16 + r * 4 + b] = static_cast<char>((registers[r] >> (8 * b)) & 0xFFu);
    }
}

void processorName(char* text) {
    uint32_t registers[4];
    // Leaf 0x80000000 returns the highest extended leaf in its first register, which tells
    // processorNameUpTo how far it may ask.
    cpuid(0x80000000u, registers);
    processorNameUpTo(text, registers[0]);
}

// Digits come out lowest first and are then copied in reverse. The largest 64-bit value has 20
// digits, which fit in the 24.
void formatDecimal(uint64_t value, char* text) {
    char digits[24];
    int length = 0;
    // The test stands at the end so that 0 still produces one digit.
    do {
        digits[length++] = static_cast<char>('0' + value % 10u);
        value /= 10u;
    } while (value != 0);
    for (int i = 0; i < length; ++i) text[i] = digits[length - 1 - i];
    text[length] = '\0';
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// line must hold reportLineCapacity bytes, whatever the length of the format.
void formatMegabytesLine(char* line, const char* format, uint64_t megabytes) {
    char decimal[reportLineCapacity];
    formatDecimal(megabytes, decimal);
    std::snprintf(line, reportLineCapacity, format, decimal);
}

void formatUptimeLine(char* line, const UptimeRecord& uptime) {
    std::snprintf(line, reportLineCapacity,
                  "Tempo de Atividade    =    [%d] Dia(s) %2.2d:%2.2d:%2.2d\r\n", uptime.days,
                  uptime.hours, uptime.minutes, uptime.seconds);
}

// kind indexes the table unchecked, so it must be one of the three workload kinds.
void formatCountLine(char* line, uint16_t kind, int32_t count) {
    std::snprintf(line, reportLineCapacity, countFormats[kind], count);
}
#pragma GCC diagnostic pop

bool writeReport(int32_t cryptoCount, int32_t writeCount, int32_t readCount, const char* computer,
                 const char* osText, const char* processor, uint64_t diskFree, uint64_t diskTotal,
                 uint64_t memoryTotal, uint64_t memoryFree, const BenchmarkRun& run) {
    // openAlways creates a missing file and keeps an existing one's content. With shareNone nobody
    // else can open the file while the block is being written, and a file held elsewhere is left
    // to the retries.
    platform::FileHandle file =
        createFileWithRetry(run.resultFileName, platform::genericWrite, platform::shareNone,
                            platform::openAlways, platform::fileFlagWriteThrough, run.retrySleep);
    if (file == platform::invalidFile) return false;
    // Every run appends one block and keeps the earlier ones.
    platform::setFilePointer(file, 0, platform::fileEnd);
    LineSink report = {file, false, 0};

    // The clock is read after the file is open, so waits for a held file are included in the time
    // shown. tm counts months from 0 and years from 1900, hence the additions below.
    std::tm now = localCalendar(run.now());
    char line[reportLineCapacity];
    std::snprintf(line, sizeof line, "v%s - %02d/%02d/%02d %02d:%02d\r\n", benchmarkVersion,
                  now.tm_mday, now.tm_mon + 1, now.tm_year + 1900, now.tm_hour, now.tm_min);
    put(report, line);
    put(report, "\r\n");
    put(report, separatorLine);
    const int32_t counts[3] = {cryptoCount, writeCount, readCount};
    for (uint16_t kind = 0; kind < 3; ++kind) {
        formatCountLine(line, kind, counts[kind]);
        put(report, line);
    }
    put(report, separatorLine);
    putGrades(report, counts);
    put(report, separatorLine);
    put(report, "CONFIGURACOES:\r\n\r\n");
    putFormatted(report, computerFormat, computer);
    putFormatted(report, osFormat, osText);
    putFormatted(report, processorFormat, processor);
    putDisk(report, diskFree, diskTotal);
    putMemory(report, memoryTotal, memoryFree);
    putUptime(report, run.uptime);
    put(report, separatorLine);
    put(report, "\r\n");

    // The flush and the close stand first in their conditions so that they run even after a failed
    // write; otherwise the handle would stay open. The error kept is that of the first failure.
    if (!platform::flushFile(file) && !report.failed) {
        report.failed = true;
        report.error = platform::lastError();
    }
    if (!platform::closeFile(file) && !report.failed) {
        report.failed = true;
        report.error = platform::lastError();
    }
    // Calls made after the failure may have replaced the last error, so the kept one is put back
    // for the caller.
    if (report.failed) platform::setLastError(report.error);
    return !report.failed;
}

uint16_t showResults(int32_t cryptoCount, int32_t writeCount, int32_t readCount,
                     const BenchmarkRun& run) {
    const int32_t counts[3] = {cryptoCount, writeCount, readCount};
    LineSink consoleSink = {nullptr, false, 0};
    put(consoleSink, separatorLine);
    putGrades(consoleSink, counts);
    put(consoleSink, separatorLine);
    put(consoleSink, "CONFIGURACOES:\r\n\r\n");

    // Each query comes right before its line, so a failure leaves the lines before it.
    char computer[computerNameCapacity];
    uint32_t size = sizeof computer;
    if (!platform::computerName(computer, &size)) return benchmarkComputerNameFailed;
    putFormatted(consoleSink, computerFormat, computer);

    char osText[osTextCapacity];
    if (describeWindows(osText) != 0) return benchmarkVersionFailed;
    putFormatted(consoleSink, osFormat, osText);

    // Cleared here because processorName itself clears just the first four bytes.
    char processor[processorTextSize] = {};
    processorName(processor);
    putFormatted(consoleSink, processorFormat, processor);

    uint32_t sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!platform::diskFreeSpace(&sectorsPerCluster, &bytesPerSector, &freeClusters,
                                 &totalClusters))
        return benchmarkDiskFailed;
    // The products need 64 bits: 8 sectors of 512 bytes make 4096 bytes per cluster, and 26214400
    // such clusters are 107374182400 bytes, far beyond 32 bits.
    uint64_t bytesPerCluster = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector;
    uint64_t diskTotal = totalClusters * bytesPerCluster;
    uint64_t diskFree = freeClusters * bytesPerCluster;
    putDisk(consoleSink, diskFree, diskTotal);

    uint64_t memoryTotal = 0, memoryFree = 0;
    if (!platform::memoryStatus(&memoryTotal, &memoryFree)) return benchmarkMemoryFailed;
    putMemory(consoleSink, memoryTotal, memoryFree);
    putUptime(consoleSink, run.uptime);

    // The unrounded byte values are passed on, and writeReport rounds them through the same
    // putDisk and putMemory, so the file shows the figures just printed.
    if (!writeReport(cryptoCount, writeCount, readCount, computer, osText, processor, diskFree,
                     diskTotal, memoryTotal, memoryFree, run))
        return benchmarkReportFailed;
    return 0;
}
