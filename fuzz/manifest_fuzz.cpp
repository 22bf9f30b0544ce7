// libFuzzer target for the manifest reader (common/manifest_records.cpp): any
// bytes, read as they come and, when they lack it, again after the header
// line, so that most runs reach the rows. Besides "no crash": a reading is
// the header's presence; every line after the header is one record or one
// problem, in order, and a record is its line's seven columns exactly (a kind
// of the table, no TAB, CR or LF inside a column); a line that is a whole row
// of the table never becomes a problem; reading twice gives the same. The
// column readers keep their round trips: a number, a date or a CRC that reads
// prints back as its text, and a CRC written as a detail reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/manifest_records.h"
#include "fuzz/property.h"

namespace {

// A line after the header as the bytes show it: its text and whether CR LF
// ended it (a lone CR, a lone LF or the end of the bytes did otherwise).
struct Line {
    std::string text;
    bool crlf = false;
};

// Lines counted by their ends: CR LF is one end, a lone CR or LF is one,
// and bytes after the last end are one more line.
std::vector<Line> linesAfter(const std::string& text, size_t start) {
    std::vector<Line> lines;
    std::string current;
    for (size_t at = start; at < text.size(); ++at) {
        const char c = text[at];
        if (c != '\r' && c != '\n') {
            current += c;
            continue;
        }
        const bool crlf = c == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
        lines.push_back({current, crlf});
        current.clear();
        if (crlf) ++at;
    }
    if (!current.empty()) lines.push_back({current, false});
    return lines;
}

bool isUndefinedInWindows1252(unsigned char c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// Whether a line is a whole row of the table: CR LF, seven columns, a known
// kind, only printable Windows-1252 characters and TABs.
bool isWholeRow(const Line& line) {
    if (!line.crlf) return false;
    size_t tabs = 0;
    for (char c : line.text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\t') {
            ++tabs;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F || isUndefinedInWindows1252(byte)) return false;
    }
    ManifestKind kind;
    return tabs == manifestColumns - 1 &&
           manifestKindOf(line.text.substr(0, line.text.find('\t')), &kind);
}

bool hasLineBreakOrTab(const std::string& column) {
    return column.find_first_of("\t\r\n") != std::string::npos;
}

std::string rowOf(const ManifestRecord& record) {
    return std::string(manifestKindName(record.kind)) + "\t" + record.entry + "\t" + record.size +
           "\t" + record.date + "\t" + record.source + "\t" + record.detail + "\t" + record.error;
}

void checkRecord(const ManifestRecord& record, const Line& line) {
    ManifestKind back;
    check(manifestKindOf(manifestKindName(record.kind), &back) && back == record.kind);
    for (const std::string* column :
         {&record.entry, &record.size, &record.date, &record.source, &record.detail, &record.error})
        check(!hasLineBreakOrTab(*column));
    check(rowOf(record) == line.text);
}

// Every line after the header is one record or one problem, in the order of
// the lines, numbered from 2; a whole row is always a record.
void checkAccounting(const ManifestReading& reading, const std::vector<Line>& lines) {
    check(reading.records.size() + reading.problems.size() == lines.size());
    size_t record = 0, problem = 0;
    for (size_t at = 0; at < lines.size(); ++at) {
        const uint32_t number = static_cast<uint32_t>(at + 2);
        if (record < reading.records.size() && reading.records[record].line == number) {
            checkRecord(reading.records[record++], lines[at]);
            continue;
        }
        check(problem < reading.problems.size() && reading.problems[problem].line == number);
        check(!reading.problems[problem++].why.empty());
        check(!isWholeRow(lines[at]));
    }
}

bool sameReading(const ManifestReading& a, const ManifestReading& b) {
    if (a.records.size() != b.records.size() || a.problems.size() != b.problems.size())
        return false;
    for (size_t i = 0; i < a.records.size(); ++i)
        if (a.records[i].line != b.records[i].line || rowOf(a.records[i]) != rowOf(b.records[i]))
            return false;
    for (size_t i = 0; i < a.problems.size(); ++i)
        if (a.problems[i].line != b.problems[i].line || a.problems[i].why != b.problems[i].why)
            return false;
    return true;
}

bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A number that reads is its digits without leading zeros; up to 20 digits
// whose value fits 64 bits always read.
void checkNumber(const std::string& text) {
    uint64_t number = 0;
    const bool read = manifestNumberOf(text, &number);
    std::string significant = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    if (significant.empty()) significant = "0";
    if (read) check(allDigits(text) && std::to_string(number) == significant);
    const bool fits = significant.size() < 20 ||
                      (significant.size() == 20 && significant <= "18446744073709551615");
    if (allDigits(text) && text.size() <= 20 && fits) check(read);
}

std::string dateText(const ManifestDate& date) {
    char text[32];
    if (date.secondOfDay < 0) {
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day, date.month, date.year);
    } else {
        std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", date.day, date.month,
                      date.year, static_cast<int>(date.secondOfDay / 3600),
                      static_cast<int>(date.secondOfDay / 60 % 60),
                      static_cast<int>(date.secondOfDay % 60));
    }
    return text;
}

// A date that reads is a calendar day and prints back as its text.
void checkDate(const std::string& text) {
    ManifestDate date;
    if (!manifestDateOf(text, &date)) return;
    check(date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31);
    check(date.secondOfDay >= -1 && date.secondOfDay < 86400);
    check(dateText(date) == text);
}

// A CRC that reads is its detail with the digits in uppercase; a CRC's detail reads back as it.
void checkCrc(const std::string& detail) {
    uint32_t crc = 0;
    if (manifestCrcOf(detail, &crc)) {
        std::string upper = detail;
        for (size_t at = upper.find('=') + 1; at < upper.size(); ++at)
            if (upper[at] >= 'a' && upper[at] <= 'f') upper[at] = static_cast<char>(upper[at] - 32);
        check(manifestCrcDetail(crc) == upper);
    }
    uint32_t back = 0;
    check(manifestCrcOf(manifestCrcDetail(crc), &back) && back == crc);
}

void checkColumns(const ManifestRecord& record) {
    for (const std::string* column : {&record.entry, &record.size, &record.date, &record.source,
                                      &record.detail, &record.error}) {
        checkNumber(*column);
        checkDate(*column);
        checkCrc(*column);
    }
}

void checkText(const std::string& text) {
    ManifestReading reading;
    const bool read = readManifestText(text.data(), text.size(), &reading);
    const std::string header = std::string(manifestHeader) + "\r\n";
    check(read == (text.compare(0, header.size(), header) == 0));
    if (!read) {
        check(reading.records.empty() && reading.problems.empty());
        return;
    }
    checkAccounting(reading, linesAfter(text, header.size()));
    for (const ManifestRecord& record : reading.records) checkColumns(record);
    // A reading that held another text's rows before holds only this one's.
    ManifestReading again = reading;
    again.records.push_back(ManifestRecord{});
    check(readManifestText(text.data(), text.size(), &again));
    check(sameReading(reading, again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string header = std::string(manifestHeader) + "\r\n";
    checkText(bytes);
    if (bytes.compare(0, header.size(), header) != 0) checkText(header + bytes);
    // The column readers on the bytes themselves, a 4-byte CRC among them.
    checkNumber(bytes);
    checkDate(bytes);
    checkCrc(bytes);
    if (size >= 4) {
        uint32_t crc;
        std::memcpy(&crc, data, sizeof crc);
        checkCrc(manifestCrcDetail(crc));
    }
    return 0;
}
