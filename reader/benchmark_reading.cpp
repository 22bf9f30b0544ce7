/*
 * Pulls the grades, operation counts and system figures of a benchmark out of a text report stored
 * in a zip bundle. The bundle reader picks one report by name, streams its end into a bounded
 * buffer and hands that text to the text reader. There the last result heading is the anchor:
 * counts are read between the start of its block and the heading, then three grades in fixed
 * order, then labelled figures. Failures are told through the found and why fields of the returned
 * reading.
 */
#include "reader/benchmark_reading.h"

#include <cstring>

#include "reader/shown_text.h"

namespace {

const char* const gradeLabels[3] = {"Criptografia", "Escrita", "Leitura"};
const char* const countWords[3] = {"criptografia", "escrita", "leitura"};

// Carriage returns are dropped wherever they stand and blank lines are kept, so "a\r\n\nb" gives
// "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The digits of text from at on (blanks before them skipped), or -1.
int64_t numberAt(const std::string& text, size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    int64_t value = 0;
    size_t digits = 0;
    // Fifteen digits always fit in 64 bits; a longer number is read as its first fifteen digits.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 15; ++at, ++digits)
        value = value * 10 + (text[at] - '0');
    return digits ? value : -1;
}

// "Criptografia     NOTA: 3": the grade of kind, or 0.
int gradeOf(const std::string& line, int kind) {
    if (!startsWith(line, gradeLabels[kind])) return 0;
    const size_t at = line.find("NOTA:");
    if (at == std::string::npos) return 0;
    const int64_t grade = numberAt(line, at + 5);
    return grade >= 1 && grade <= 10 ? static_cast<int>(grade) : 0;
}

// "Foram realizadas 247613 operacoes de criptografia".
void readCount(const std::string& line, BenchmarkReading* reading) {
    if (!startsWith(line, "Foram realizadas ")) return;
    for (int kind = 0; kind < 3; ++kind) {
        const std::string ending = std::string("operacoes de ") + countWords[kind];
        // The end of the line tells the kind, and 17 is the length of "Foram realizadas ", where
        // the number starts. A later line of the same kind replaces the count.
        if (line.size() >= ending.size() &&
            line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
            reading->counts[kind] = numberAt(line, 17);
    }
}

// "Espaco livre     (HD) =        77238 MB" and the lines like it.
void readFigure(const std::string& line, BenchmarkReading* reading) {
    // The label ends at the first "=" or ":"; a value may hold either.
    const size_t cut = line.find_first_of("=:");
    if (cut == std::string::npos) return;
    // For "Espaco livre     (HD) =        77238 MB" the value is "77238 MB", while the number read
    // below stops at the blank and gives 77238.
    BenchmarkFigure figure{trimmed(line.substr(0, cut)), trimmed(line.substr(cut + 1))};
    if (figure.label.empty()) return;
    if (startsWith(figure.label, "Espaco livre"))
        reading->diskFreeMegabytes = numberAt(line, cut + 1);
    if (startsWith(figure.label, "Memoria livre"))
        reading->memoryFreeMegabytes = numberAt(line, cut + 1);
    reading->figures.push_back(std::move(figure));
}

// The last line of the file that starts the block the grades belong to.
size_t lastBlockStart(const std::vector<std::string>& lines, size_t grades) {
    for (size_t at = grades; at-- > 0;)
        if (startsWith(lines[at], "v") && lines[at].find(" - ") != std::string::npos) return at;
    // Also the answer when no block start is found, so the caller must check the line again before
    // taking it as a header.
    return 0;
}

struct Tail {
    std::string text;
};

// Keeps the file's last benchmarkMostBytes, however long it is.
bool keepTail(void* context, const char* data, size_t size) {
    std::string& text = static_cast<Tail*>(context)->text;
    text.append(data, size);
    // Cutting only past twice the limit spares moving the whole tail for each chunk; the surplus
    // left at the end is removed by the caller.
    if (text.size() > 2 * benchmarkMostBytes) text.erase(0, text.size() - benchmarkMostBytes);
    return true;
}

bool isResultName(const std::string& name) {
    const char prefix[] = "Resultado_Benchmark_";
    // sizeof counts the prefix's final null, so this asks for at least 25 characters: 20 of
    // prefix, one or more of its own, and 4 for ".txt".
    return startsWith(name, prefix) && name.size() > sizeof prefix + 3 &&
           name.compare(name.size() - 4, 4, ".txt") == 0 && name.find('/') == std::string::npos;
}

}  // namespace

BenchmarkReading readBenchmarkText(const std::string& text) {
    BenchmarkReading reading;
    reading.found = BenchmarkFound::unreadable;
    const std::vector<std::string> lines = linesOf(text);
    // The line count stands for "not found", since no line has that index.
    size_t grades = lines.size();
    for (size_t at = lines.size(); at-- > 0;)
        if (startsWith(lines[at], "RESULTADO FINAL:")) {
            grades = at;
            break;
        }
    if (grades == lines.size()) {
        reading.why = "sem a linha RESULTADO FINAL";
        return reading;
    }
    const size_t start = lastBlockStart(lines, grades);
    if (startsWith(lines[start], "v")) reading.header = shownText(lines[start]);
    for (size_t at = start; at < grades; ++at) readCount(lines[at], &reading);
    int kind = 0;
    size_t at = grades + 1;
    for (; at < lines.size() && kind < 3; ++at) {
        if (lines[at].empty()) continue;
        reading.grades[kind] = gradeOf(lines[at], kind);
        // Stopping here leaves kind at the grade that failed, which the message below names: a bad
        // second grade reports "escrita".
        if (reading.grades[kind] == 0) break;
        ++kind;
    }
    if (kind < 3) {
        reading.why = std::string("nota de ") + countWords[kind] + " ausente ou fora de 1 a 10";
        return reading;
    }
    // Figures run up to the next line starting with "v", or to the end of the text; rules and the
    // settings heading are passed over.
    for (; at < lines.size() && !startsWith(lines[at], "v"); ++at)
        if (!startsWith(lines[at], "---") && !startsWith(lines[at], "CONFIGURACOES"))
            readFigure(lines[at], &reading);
    reading.found = BenchmarkFound::read;
    return reading;
}

BenchmarkReading readBundleBenchmark(const Bundle& bundle) {
    int64_t newest = -1;
    for (size_t at = 0; at < bundle.names.size(); ++at)
        if (isResultName(bundle.names[at]) &&
            (newest < 0 || bundle.names[at] > bundle.names[static_cast<size_t>(newest)]))
            newest = static_cast<int64_t>(at);
    if (newest < 0) return BenchmarkReading{};
    const size_t index = static_cast<size_t>(newest);
    Tail tail;
    BenchmarkReading reading;
    if (readZipEntryData(bundle.file.get(), bundle.entries[index], keepTail, &tail) !=
        ZipDataError::none) {
        reading.found = BenchmarkFound::unreadable;
        // The literal is split because a hex escape takes in the hex digits after it: "d" and "e"
        // would become part of \xF4.
        reading.why =
            "a entrada n\xE3o p\xF4"
            "de ser lida do zip";
    } else {
        // This cut can fall inside a line, so the first line of the text may be incomplete.
        if (tail.text.size() > benchmarkMostBytes)
            tail.text.erase(0, tail.text.size() - benchmarkMostBytes);
        reading = readBenchmarkText(tail.text);
    }
    // Set last because the text reader returns a fresh reading that would overwrite an earlier
    // value; failed readings carry the name too.
    reading.entry = bundle.names[index];
    return reading;
}
