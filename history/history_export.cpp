// The history export. Each line is put together in one fixed buffer and
// written at once; every field is read from the current record afresh, and a
// field that cannot be read stays empty without stopping the line.
#include "history/history_export.h"

#include <array>
#include <cstring>

#include "common/bounded.h"
#include "common/formatter.h"
#include "common/paths.h"
#include "common/retry_open.h"
#include "history/history_reader.h"
#include "history/history_tags.h"

const char* const historyColumnLabels[historyColumnCount] = {
    "data/hora",       "status simpl.",
    "status",          "term.",
    "indice da rede",  "rede",
    "opera\xE7\xE3o",  "cod. opera\xE7\xE3o",
    "tipo cart\xE3o",  "tipo financ.",
    "parcelas",        "data pr\xE9-datado",
    "nome cart\xE3o",  "moeda",
    "valor",           "num. sequencial",
    "num. sess\xE3o",  "ref. local",
    "ref. host",       "autoriz.",
    "data/hora orig.", "ref. local orig.",
    "ref. host orig.", "n\xFAm. l\xF3gico",
    "c\363d. estab.",  // octal: a hex escape would take the "d" too
    "mensagem",        "doc. fiscal",
    "valor original",  "desconto (-)",
    "troco (+)",       "solu\xE7\xE3o",
    "cod. checkout",   "checkout",
    "conf. checkout",  "dados adic. #1",
    "dados adic. #2",  "dados adic. #3",
    "dados adic. #4",  "n\xFAmero de s\xE9rie do crypto-head",
    "dados do evento", "hash",
};

namespace {

struct StatusEntry {
    int statusClass;
    const char* text;
};

// By status code; codes from 19 on are unknown.
const StatusEntry statusTable[] = {
    {0, "pendente"},
    {1, "ok"},
    {1, "ok"},
    {1, "confirmada manualmente"},
    {2, "desfeita pelo PDV"},
    {2, "desfeita manualmente"},
    {2, "desfeita por erro"},
    {1, "confirmada manualmente"},
    {2, "desfeita manualmente"},
    {1, "confirmada manualmente no PDV"},
    {2, "desfeita manualmente no PDV"},
    {2, "desfeita por fun\xE7\xE3o n\xE3o suportada (altera\xE7\xE3o valor)"},
    {2, "desfeita por inconsist\xEAncia no valor final da transa\xE7\xE3o"},
    {2, "desfeita pois a aplica\xE7\xE3o selecionada n\xE3o gerou o hash"},
    {1, "transa\xE7\xE3o bem sucedida, n\xE3o requer confirma\xE7\xE3o"},
    {1, "confirmada manualmente pelo cliente"},
    {2, "desfeita manualmente pelo cliente"},
    {3, "transa\xE7\xE3o em curso"},
    {2, "falha na transa\xE7\xE3o"},
};
constexpr unsigned statusCount = sizeof statusTable / sizeof statusTable[0];
const StatusEntry unknownStatus = {2, "???"};

// The checkout editions by tag 18; number 2 has no name.
const char* const checkoutNames[] = {
    nullptr,  "PDV Windows",  nullptr,           "PDV Linux",     "Web",
    "Mobile", "TEF Dedicado", "Autoatendimento", "POS Integrado", "PDV Android",
    "Totem",  "E-commerce",   "Quiosque",
};
constexpr uint32_t checkoutCount = sizeof checkoutNames / sizeof checkoutNames[0];

constexpr unsigned terminalCount = 50;
constexpr int fieldCapacity = 100;
// 41 fields of at most 99 characters, each with its TAB, and the line end.
constexpr size_t lineCapacity = historyColumnCount * fieldCapacity + 2;

struct Line {
    char text[lineCapacity];
    size_t used;
};

// One export's line being put together, and the reader of the record it is
// put together from.
struct LineComposer {
    HistoryReader& reader;
    Line line;
};

// No field is longer than 99 characters, so the limits below never cut a
// line; they keep the buffer safe all the same. The last byte is the line end's.
void putBytes(LineComposer& out, const char* bytes, size_t count) {
    const size_t room = lineCapacity - 2 - out.line.used;
    if (count > room) count = room;
    std::memcpy(out.line.text + out.line.used, bytes, count);
    out.line.used += count;
}

void putText(LineComposer& out, const char* text) {
    putBytes(out, text, std::strlen(text));
}

void putChar(LineComposer& out, char c) {
    if (out.line.used + 2 < lineCapacity) out.line.text[out.line.used++] = c;
}

// Ends a field: every field, the last one too, is followed by a TAB.
void endField(LineComposer& out) {
    if (out.line.used + 1 < lineCapacity) out.line.text[out.line.used++] = '\t';
}

// What formatText writes for "%u" (and "%lu", and "%d" of a value that is not
// negative), with "%02u" when minimumDigits is 2. Numbers are most of a line's
// fields; writing them straight into the line keeps the export fast.
void putDecimal(LineComposer& out, uint32_t value, unsigned minimumDigits) {
    char digits[10];
    unsigned count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < minimumDigits) digits[count++] = '0';
    while (count > 0 && out.line.used + 2 < lineCapacity)
        out.line.text[out.line.used++] = digits[--count];
}

void putNumber(LineComposer& out, uint16_t tag, bool emptyWhenZero) {
    uint32_t number = 0;
    if (readNumber(out.reader, tag, &number) == historyOk && !(emptyWhenZero && number == 0))
        putDecimal(out, number, 1);
}

// A text of 100 characters or more does not fit and leaves the field empty.
bool readField(LineComposer& out, uint16_t tag, char* field) {
    return readText(out.reader, tag, field, fieldCapacity) == historyOk;
}

// What readText with capacity 100 and writing the text give, taken straight
// from the record: the value when it is shorter than 100 bytes, up to a zero
// byte in it.
void putTextField(LineComposer& out, uint16_t tag) {
    uint16_t length = 0;
    const uint8_t* value = nullptr;
    if (findElement(out.reader, tag, 0, &length, &value) == historyOk && length < fieldCapacity) {
        const void* zero = std::memchr(value, 0, length);
        putBytes(out, reinterpret_cast<const char*>(value),
                 zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - value) : length);
    }
}

void putAmount(LineComposer& out, uint16_t tag, bool positive) {
    char text[fieldCapacity];
    char field[fieldCapacity];
    if (readField(out, tag, text)) {
        formatAmount(field, sizeof field, text, positive);
        putText(out, field);
    }
}

// The piece of a text from offset on; a piece past the end is empty, never
// whatever the buffer holds behind the terminator.
const char* piece(const char* text, size_t offset) {
    return offset <= lengthBounded(text, fieldCapacity) ? text + offset : "";
}

// "%02.2s" fills a short piece with zeros: the formatter's own rule for "0",
// which printf leaves undefined for a text and its check refuses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
void putDate(LineComposer& out, uint16_t tag) {
    char text[fieldCapacity];
    if (readField(out, tag, text)) {
        char field[fieldCapacity];
        formatText(field, sizeof field, "%02.2s/%02.2s/%02.2s", piece(text, 4), piece(text, 2),
                   piece(text, 0));
        putText(out, field);
    }
}

bool sameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

void putDateTimeText(LineComposer& out, uint16_t tag) {
    char text[fieldCapacity];
    if (readField(out, tag, text) && !sameText(text, "000000000000")) {
        char field[fieldCapacity];
        formatText(field, sizeof field, "%02.2s/%02.2s/%02.2s %02.2s:%02.2s", piece(text, 4),
                   piece(text, 2), piece(text, 0), piece(text, 6), piece(text, 8));
        putText(out, field);
    }
}
#pragma GCC diagnostic pop

// "%02u/%02u/%02u %02u:%02u" of day, month, two-digit year, hour and minute.
void putDateTime(LineComposer& out, uint16_t tag) {
    HistoryDateTime when{};
    if (readDateTime(out.reader, tag, &when) != historyOk) when = HistoryDateTime{};
    putDecimal(out, when.day, 2);
    putChar(out, '/');
    putDecimal(out, when.month, 2);
    putChar(out, '/');
    putDecimal(out, when.years % 100u, 2);
    putChar(out, ' ');
    putDecimal(out, when.hour, 2);
    putChar(out, ':');
    putDecimal(out, when.minute, 2);
}

// "%d (%s)": the code and its status text.
void putStatus(LineComposer& out, uint8_t status) {
    putDecimal(out, status, 1);
    putText(out, " (");
    putText(out, statusText(status));
    putChar(out, ')');
}

void putNetworkName(LineComposer& out, uint8_t networkIndex, const ApplicationNames& networkNames) {
    if (networkIndex < applicationNameCount) {
        char name[applicationNameCapacity];
        copyBoundedCount(name, sizeof name, networkNames[networkIndex],
                         lengthBounded(networkNames[networkIndex], applicationNameCapacity));
        putText(out, name);
    }
}

void putTransactionType(LineComposer& out) {
    char field[fieldCapacity];
    transactionTypeName(out.reader, field, sizeof field);
    putText(out, field);
}

// An authorization of zeros only stands for none.
void putAuthorization(LineComposer& out, uint16_t tag) {
    char field[fieldCapacity];
    if (readField(out, tag, field) && !sameText(field, "000000")) putText(out, field);
}

void putCheckoutName(LineComposer& out, uint16_t tag) {
    uint32_t checkout = 0;
    const char* name =
        readNumber(out.reader, tag, &checkout) == historyOk ? checkoutTypeName(checkout) : nullptr;
    if (name != nullptr) putText(out, name);
}

void putCryptoHeadSerial(LineComposer& out, uint16_t tag) {
    uint8_t serial[fieldCapacity];
    uint16_t length = 0;
    if (readBytes(out.reader, tag, serial, sizeof serial, &length) == historyOk && length == 16) {
        // As characters, ending early at a zero byte.
        char text[17];
        copyBoundedCount(text, sizeof text, reinterpret_cast<const char*>(serial), 16);
        putText(out, text);
    }
}

uint8_t lowByteOf(HistoryReader& reader, uint16_t tag) {
    uint32_t number = 0;
    return readNumber(reader, tag, &number) == historyOk ? static_cast<uint8_t>(number) : 0;
}

// What a column of the export holds; most read one tag of the record.
enum class Column : uint8_t {
    dateTime,     // "dd/mm/yy hh:mm" of a date-time element
    statusClass,  // of the header's status code
    status,       // the code and its text
    terminal,
    networkIndex,     // of the header
    networkName,      // the name of the header's network index
    transactionType,  // such as "VD CRED 3P LOJ"
    number,
    numberOrEmpty,  // a number, empty when it is 0
    date,           // "dd/mm/yy" of a "yymmdd" text
    text,
    amount,
    negativeAmount,
    dateTimeText,  // "dd/mm/yy hh:mm" of a "yymmddhhmm.." text, empty when zeros
    authorization,
    checkoutName,
    cryptoHeadSerial,
};

struct ColumnSource {
    Column kind;
    uint16_t tag;
};

// The columns in the order of historyColumnLabels.
const ColumnSource columns[historyColumnCount] = {
    {Column::dateTime, 69},       {Column::statusClass, 0},     {Column::status, 0},
    {Column::terminal, 0},        {Column::networkIndex, 0},    {Column::networkName, 0},
    {Column::transactionType, 0}, {Column::number, 3},          {Column::number, 70},
    {Column::number, 71},         {Column::numberOrEmpty, 72},  {Column::date, 73},
    {Column::text, 74},           {Column::numberOrEmpty, 5},   {Column::amount, 4},
    {Column::number, 8},          {Column::number, 1},          {Column::text, 66},
    {Column::text, 67},           {Column::text, 68},           {Column::dateTimeText, 77},
    {Column::authorization, 75},  {Column::text, 76},           {Column::text, 79},
    {Column::text, 80},           {Column::text, 65},           {Column::text, 6},
    {Column::amount, 81},         {Column::negativeAmount, 83}, {Column::amount, 82},
    {Column::number, 10},         {Column::number, 18},         {Column::checkoutName, 18},
    {Column::number, 11},         {Column::text, 32},           {Column::text, 33},
    {Column::text, 34},           {Column::text, 35},           {Column::cryptoHeadSerial, 50},
    {Column::text, 58},           {Column::text, 59},
};

// The record a line is written from: its header, terminal and network names.
struct LineSource {
    const uint8_t* header;
    unsigned terminal;
    const ApplicationNames& networkNames;
};

// Whether a column holds its tag's value as it is read (not a number or
// a text the export derives): such a column follows its tag's policy.
bool carriesTagText(Column kind) {
    return kind == Column::text || kind == Column::authorization ||
           kind == Column::cryptoHeadSerial;
}

// A scanned column's text is masked on its own: its bounds are the field's,
// not the TABs and the neighbouring columns.
void maskField(LineComposer& out, size_t start, CardMaskCounts* masked) {
    CardMaskStream stream;
    maskCardsAtEnd(stream, out.line.text + start, out.line.used - start);
    masked->numbers += stream.counts.numbers;
    masked->tracks += stream.counts.tracks;
}

void putColumn(LineComposer& out, const ColumnSource& column, const LineSource& record) {
    switch (column.kind) {
        case Column::dateTime:
            return putDateTime(out, column.tag);
        case Column::statusClass:
            return putDecimal(
                out, static_cast<uint32_t>(statusClass(historyStatusCode(record.header))), 1);
        case Column::status:
            return putStatus(out, historyStatusCode(record.header));
        case Column::terminal:
            return putDecimal(out, record.terminal, 1);
        case Column::networkIndex:
            return putDecimal(out, historyNetworkIndex(record.header), 1);
        case Column::networkName:
            return putNetworkName(out, historyNetworkIndex(record.header), record.networkNames);
        case Column::transactionType:
            return putTransactionType(out);
        case Column::number:
            return putNumber(out, column.tag, false);
        case Column::numberOrEmpty:
            return putNumber(out, column.tag, true);
        case Column::date:
            return putDate(out, column.tag);
        case Column::text:
            return putTextField(out, column.tag);
        case Column::amount:
            return putAmount(out, column.tag, true);
        case Column::negativeAmount:
            return putAmount(out, column.tag, false);
        case Column::dateTimeText:
            return putDateTimeText(out, column.tag);
        case Column::authorization:
            return putAuthorization(out, column.tag);
        case Column::checkoutName:
            return putCheckoutName(out, column.tag);
        case Column::cryptoHeadSerial:
            return putCryptoHeadSerial(out, column.tag);
    }
}

// One record's line, into out.line, its scanned columns masked.
void composeLine(LineComposer& out, const uint8_t* header, unsigned terminal,
                 const ApplicationNames& networkNames, CardMaskCounts* masked) {
    const LineSource record = {header, terminal, networkNames};
    out.line.used = 0;
    for (const ColumnSource& column : columns) {
        const size_t start = out.line.used;
        putColumn(out, column, record);
        if (carriesTagText(column.kind) && historyTagPolicy(column.tag) == TagPolicy::scan)
            maskField(out, start, masked);
        endField(out);
    }
    out.line.text[out.line.used++] = '\n';
}

// The labels are the export's own texts: nothing in them is masked.
bool writeHeaderLine(std::FILE* stream) {
    bool written = true;
    for (const char* label : historyColumnLabels)
        written = std::fputs(label, stream) >= 0 && std::fputc('\t', stream) != EOF && written;
    return std::fputc('\n', stream) != EOF && written;
}

// The walk's context: where the lines go, the names they carry and what was
// masked in them. The export is a copy of the product's records: its scanned
// columns go out masked.
struct LineTarget {
    LineComposer composer;
    std::FILE* stream;
    const ApplicationNames* networkNames;
    CardMaskCounts masked;
    bool failed;
};

void writeLineAction(void* context, const uint8_t* header, unsigned terminal) {
    LineTarget* target = static_cast<LineTarget*>(context);
    const Line& line = target->composer.line;
    composeLine(target->composer, header, terminal, *target->networkNames, &target->masked);
    if (std::fwrite(line.text, 1, line.used, target->stream) != line.used) target->failed = true;
}

void formatDayPart(const HistoryDay& day, unsigned* parts) {
    parts[0] = day.year % 100u;
    parts[1] = day.month;
    parts[2] = day.day;
}

// Exports one terminal's history file when it is there, telling the report
// what became of it.
void exportTerminal(const HistoryExportRequest& request, HistoryReader& reader, unsigned terminal) {
    char historyPath[pathCapacity];
    if (!formatPath(historyPath, "%s\\term_%02u.hst", request.historyFolder, terminal)) return;
    unsigned first[3], last[3];
    formatDayPart(request.windowStart, first);
    formatDayPart(request.today, last);
    char exportPath[pathCapacity];
    if (!formatPath(exportPath, "%s\\term%02d_ZV_%02u%02u%02u_%02u%02u%02u.txt",
                    request.exportFolder, static_cast<int>(terminal), first[0], first[1], first[2],
                    last[0], last[1], last[2]))
        return;
    const HistoryExportReport& report = request.report;
    platform::FileHandle history = createFileWithRetry(
        historyPath, platform::genericRead, platform::shareNone, platform::openExisting,
        platform::fileFlagWriteThrough, request.retrySleep);
    if (history == platform::invalidFile) {
        // Most terminals have no history file; one that is there but
        // cannot be read is reported.
        uint32_t error = platform::lastError();
        if (error != platform::errorFileNotFound && error != platform::errorPathNotFound)
            report.skipped(report.context, historyPath, HistorySkip::historyUnreadable, error);
        return;
    }
    std::FILE* stream = openStreamWithRetry(exportPath, "w", request.retrySleep);
    if (stream == nullptr) {
        // Taken before the close, which may leave an error of its own.
        const uint32_t error = platform::lastError();
        platform::closeFile(history);
        report.skipped(report.context, exportPath, HistorySkip::exportUnwritable, error);
        return;
    }
    LineTarget target = {{reader, {}}, stream, request.networkNames, CardMaskCounts{}, false};
    target.failed = !writeHeaderLine(stream);
    HistoryWalkOutcome walk = walkHistoryFile(reader, history, terminal, writeLineAction, &target);
    const bool written = std::fclose(stream) == 0 && !target.failed;
    platform::closeFile(history);
    char ending[160];
    if (walk.damaged)
        formatText(ending, sizeof ending, "dano no deslocamento %u: %s", walk.damagedOffset,
                   walk.why);
    else
        copyBounded(ending, sizeof ending, walk.why);
    if (!written) copyBounded(ending, sizeof ending, "falha ao gravar a exporta\xE7\xE3o");
    report.exported(report.context, historyPath, exportPath, walk.records, ending, target.masked);
}

}  // namespace

void writeHistoryLine(std::FILE* stream, HistoryReader& reader, const uint8_t* header,
                      unsigned terminal, const ApplicationNames& networkNames,
                      CardMaskCounts* masked) {
    CardMaskCounts ignored;
    LineComposer out = {reader, {}};
    composeLine(out, header, terminal, networkNames, masked ? masked : &ignored);
    std::fwrite(out.line.text, 1, out.line.used, stream);
}

bool historyColumnKeptWhole(int column) {
    // Asked at every field of an export that is masked again.
    static const auto kept = [] {
        std::array<bool, historyColumnCount> table{};
        for (int at = 0; at < historyColumnCount; ++at)
            table[at] =
                columns[at].tag != 0 && historyTagPolicy(columns[at].tag) == TagPolicy::keep;
        return table;
    }();
    return column >= 0 && column < historyColumnCount && kept[column];
}

int statusClass(unsigned statusCode) {
    return (statusCode < statusCount ? statusTable[statusCode] : unknownStatus).statusClass;
}

const char* statusText(unsigned statusCode) {
    return (statusCode < statusCount ? statusTable[statusCode] : unknownStatus).text;
}

const char* checkoutTypeName(uint32_t number) {
    return number < checkoutCount ? checkoutNames[number] : nullptr;
}

void formatAmount(char* output, size_t capacity, const char* amount, bool positive) {
    // A text shorter than 12 digits is read as if zeros led it: the missing
    // digits are never taken from whatever follows its terminator.
    char digits[12];
    size_t used = 0;
    while (used < 12 && amount[used] != '\0') ++used;
    for (size_t i = 0; i < 12; ++i) digits[i] = i < 12 - used ? '0' : amount[i - (12 - used)];

    output[0] = '\0';
    bool anyAboveZero = false;
    for (char c : digits) anyAboveZero = anyAboveZero || c > '0';
    if (!anyAboveZero) return;

    char picture[17];
    for (size_t position = 0, next = 0; position < 16; ++position) {
        if (position == 1 || position == 5 || position == 9)
            picture[position] = '.';
        else if (position == 13)
            picture[position] = ' ';
        else
            picture[position] = digits[next++];
    }
    picture[16] = '\0';
    size_t start = 0;
    while (start < 12 && picture[start] < '1') ++start;

    copyBounded(output, capacity, positive ? "" : "-");
    appendBounded(output, capacity, picture + start);
}

void transactionTypeName(HistoryReader& reader, char* output, size_t capacity) {
    const uint8_t typeCode = lowByteOf(reader, 3);
    const uint8_t cardKind = lowByteOf(reader, 70);
    const uint8_t financingKind = lowByteOf(reader, 71);
    const uint8_t instalments = lowByteOf(reader, 72);
    char predated[7];
    if (readText(reader, 73, predated, sizeof predated) != historyOk)
        copyBounded(predated, 7, "000000");
    char cancelled[13];
    if (readText(reader, 76, cancelled, sizeof cancelled) != historyOk) cancelled[0] = '\0';

    switch (typeCode) {
        case 1: {
            copyBounded(output, capacity, "VD ");
            if (cardKind == 1) appendBounded(output, capacity, "CRED ");
            if (cardKind == 2) appendBounded(output, capacity, "DEB ");
            if (cardKind == 3) appendBounded(output, capacity, "VOUCH ");
            char financing[20];
            financing[0] = '\0';
            if (financingKind == 2)
                formatText(financing, sizeof financing, "%uP ADM", unsigned{instalments});
            if (financingKind == 3)
                formatText(financing, sizeof financing, "%uP LOJ", unsigned{instalments});
            if (financingKind == 4 || financingKind == 5) {
                const size_t length = lengthBounded(predated, sizeof predated);
                auto at = [&](size_t offset) { return offset <= length ? predated + offset : ""; };
                formatText(financing, sizeof financing, "PRE %2.2s-%2.2s-%2.2s", at(4), at(2),
                           at(0));
            }
            appendBounded(output, capacity, financing);
            break;
        }
        case 3:
            copyBounded(output, capacity, "FECHAMENTO");
            break;
        case 4:
            formatText(output, capacity, "CANC %s", cancelled);
            break;
        case 5:
            copyBounded(output, capacity, "PREAUT");
            break;
        case 6:
        case 7:
        case 8:
            copyBounded(output, capacity, "CONSULTA");
            break;
        case 9:
            formatText(output, capacity, "CANC PREAUT %s", cancelled);
            break;
        case 10:
            copyBounded(output, capacity, "SAQUE");
            break;
        case 11:
            copyBounded(output, capacity, "DOACAO");
            break;
        case 12:
            copyBounded(output, capacity, "PAG-CONTA");
            break;
        case 13:
            copyBounded(output, capacity, "CANC CONTA");
            break;
        case 14:
            copyBounded(output, capacity, "RECARGA");
            break;
        default:
            copyBounded(output, capacity, "OUTRO/ADM");
            break;
    }
}

void exportHistory(const HistoryExportRequest& request) {
    // One reader for the run: its window is taken once, not per terminal.
    HistoryReader reader(request.indexing);
    for (unsigned terminal = 0; terminal < terminalCount; ++terminal)
        exportTerminal(request, reader, terminal);
}
