// The history export. Each line is put together in one fixed buffer and
// written at once; every field is read from the current record afresh, and a
// field that cannot be read stays empty without stopping the line.
#include "packer/history_export.h"

#include <cstring>

#include "common/bounded.h"
#include "common/clock.h"
#include "common/formatter.h"
#include "common/retry_open.h"
#include "packer/assembly.h"
#include "packer/calendar.h"
#include "packer/discovery.h"
#include "packer/history_reader.h"
#include "packer/manifest.h"
#include "packer/paths.h"

// Builds one tab-separated text table per terminal from its history file, with a heading line and
// one line per record. exportHistory goes through the terminals, opens the history and then its
// output, writes the headings and hands writeLineAction to walkHistoryFile, which leads to
// writeHistoryLine for a record. That function fills the one shared line buffer through the put
// functions, which read their tags from the current record, so it relies on the walk having set
// that record. The labels here and the order of the put calls there must match column for column.
// Outcomes go to the manifest.
const char* const historyColumnLabels[historyColumnCount] = {
    "data/hora",
    "status simpl.",
    "status",
    "term.",
    "indice da rede",
    "rede",
    "opera\xE7\xE3o",
    "cod. opera\xE7\xE3o",
    "tipo cart\xE3o",
    "tipo financ.",
    "parcelas",
    "data pr\xE9-datado",
    "nome cart\xE3o",
    "moeda",
    "valor",
    "num. sequencial",
    "num. sess\xE3o",
    "ref. local",
    "ref. host",
    "autoriz.",
    "data/hora orig.",
    "ref. local orig.",
    "ref. host orig.",
    "n\xFAm. l\xF3gico",
    "c\xF3"
    "d. estab.",
    "mensagem",
    "doc. fiscal",
    "valor original",
    "desconto (-)",
    "troco (+)",
    "solu\xE7\xE3o",
    "cod. checkout",
    "checkout",
    "conf. checkout",
    "dados adic. #1",
    "dados adic. #2",
    "dados adic. #3",
    "dados adic. #4",
    "n\xFAmero de s\xE9rie do crypto-head",
    "dados do evento",
    "hash",
};

namespace {

// The class is the short status of the second column, the text goes in brackets after the code in
// the third. The position in statusTable is the status code itself, so an entry may not be moved
// or removed.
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
// 13 entries, so 12 is the last number looked up. Number 0 has no name either.
constexpr uint32_t checkoutCount = sizeof checkoutNames / sizeof checkoutNames[0];

constexpr int terminalCount = 50;
// Counts the terminator, so a field text has at most 99 characters and the hundredth place in the
// line is its TAB.
constexpr int fieldCapacity = 100;
// 41 fields of at most 99 characters, each with its TAB, and the line end.
constexpr size_t lineCapacity = historyColumnCount * fieldCapacity + 2;

// The text is not terminated; used says how many bytes count. The size is 41 * 100 + 2 = 4102
// bytes.
struct Line {
    char text[lineCapacity];
    size_t used;
};
// One buffer for the whole export. writeHistoryLine empties it at its start, so two lines can't be
// built at the same time.
Line line;

// No field is longer than 99 characters, so the limits below never cut a
// line; they keep the buffer safe all the same. The last byte is the line end's.
void putBytes(const char* bytes, size_t count) {
    // 4102 - 2 leaves 4100 bytes for fields and their TABs.
    const size_t room = lineCapacity - 2 - line.used;
    if (count > room) count = room;
    std::memcpy(line.text + line.used, bytes, count);
    line.used += count;
}

void putText(const char* text) {
    putBytes(text, std::strlen(text));
}

void putChar(char c) {
    // Stops at the same 4100 bytes as putBytes.
    if (line.used + 2 < lineCapacity) line.text[line.used++] = c;
}

// Ends a field: every field, the last one too, is followed by a TAB.
void endField() {
    // May go one byte further than putChar, so a TAB still fits behind text that reached the
    // limit, and the line end has its byte after that.
    if (line.used + 1 < lineCapacity) line.text[line.used++] = '\t';
}

void putField(const char* text) {
    putText(text);
    endField();
}

// What formatText writes for "%u" (and "%lu", and "%d" of a value that is not
// negative), with "%02u" when minimumDigits is 2. Numbers are most of a line's
// fields; writing them straight into the line keeps the export fast.
void putDecimal(uint32_t value, unsigned minimumDigits) {
    // Ten digits hold the largest 32-bit value, 4294967295. They are collected from the last to
    // the first and copied out backwards: 7 with two minimum digits is stored as '7', '0' and
    // written as "07".
    char digits[10];
    unsigned count = 0;
    // The loop runs at least once, so that zero gives "0" and not an empty text.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < minimumDigits) digits[count++] = '0';
    while (count > 0 && line.used + 2 < lineCapacity) line.text[line.used++] = digits[--count];
}

// An unreadable number leaves the column empty, while a zero that was read is written as "0"
// unless emptyWhenZero is set. The TAB follows in either case, or the later columns would shift.
void putNumber(uint16_t tag, bool emptyWhenZero) {
    uint32_t number = 0;
    if (readNumber(tag, &number) == historyOk && !(emptyWhenZero && number == 0))
        putDecimal(number, 1);
    endField();
}

// A text of 100 characters or more does not fit and leaves the field empty.
bool readField(uint16_t tag, char* field) {
    return readText(tag, field, fieldCapacity) == historyOk;
}

// What readText with capacity 100 and writing the text give, taken straight
// from the record: the value when it is shorter than 100 bytes, up to a zero
// byte in it.
void putTextField(uint16_t tag) {
    uint16_t length = 0;
    const uint8_t* value = nullptr;
    // The length is checked before any byte is used: a value of 100 bytes or more leaves the field
    // empty instead of being cut to 99.
    if (findElement(tag, 0, &length, &value) == historyOk && length < fieldCapacity) {
        const void* zero = std::memchr(value, 0, length);
        putBytes(reinterpret_cast<const char*>(value),
                 zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - value) : length);
    }
    endField();
}

// A zero amount comes back from formatAmount as an empty text, so its column looks the same as
// that of an amount that can't be read.
void putAmount(uint16_t tag, bool positive) {
    char text[fieldCapacity];
    char field[fieldCapacity];
    if (readField(tag, text)) {
        formatAmount(field, sizeof field, text, positive);
        putText(field);
    }
    endField();
}

// The piece of a text from offset on; a piece past the end is empty, never
// whatever the buffer holds behind the terminator.
const char* piece(const char* text, size_t offset) {
    // An offset equal to the length is allowed, as it points to the terminator and gives an empty
    // text as well.
    return offset <= lengthBounded(text, fieldCapacity) ? text + offset : "";
}

// The text has the year first: "231105" is split at 4, 2 and 0 and becomes "05/11/23". The
// precision of 2 ends each piece before the next one begins.
void putDate(uint16_t tag) {
    char text[fieldCapacity];
    if (readField(tag, text)) {
        char field[fieldCapacity];
        formatText(field, sizeof field, "%02.2s/%02.2s/%02.2s", piece(text, 4), piece(text, 2),
                   piece(text, 0));
        putText(field);
    }
    endField();
}

bool sameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    // The loop ends at the first difference or at the end of a. The texts are the same only if
    // both ended there, so "0000" doesn't equal "000000".
    return *a == *b;
}

// Takes year, month, day, hour and minute from offsets 0 to 8: "231105143059" becomes "05/11/23
// 14:30", and the last two digits are not used. Twelve zeros leave the field empty.
void putDateTimeText(uint16_t tag) {
    char text[fieldCapacity];
    if (readField(tag, text) && !sameText(text, "000000000000")) {
        char field[fieldCapacity];
        formatText(field, sizeof field, "%02.2s/%02.2s/%02.2s %02.2s:%02.2s", piece(text, 4),
                   piece(text, 2), piece(text, 0), piece(text, 6), piece(text, 8));
        putText(field);
    }
    endField();
}

// "%02u/%02u/%02u %02u:%02u" of day, month, two-digit year, hour and minute.
void putDateTime(uint16_t tag) {
    HistoryDateTime when{};
    // A failed read may have filled some members, so they are all cleared again. This column then
    // shows "00/00/00 00:00" rather than staying empty.
    if (readDateTime(tag, &when) != historyOk) when = HistoryDateTime{};
    putDecimal(when.day, 2);
    putChar('/');
    putDecimal(when.month, 2);
    putChar('/');
    // Only the last two digits of the year are kept, so 2023 is written as "23".
    putDecimal(when.years % 100u, 2);
    putChar(' ');
    putDecimal(when.hour, 2);
    putChar(':');
    putDecimal(when.minute, 2);
    endField();
}

void putNetworkName(uint8_t networkIndex) {
    if (networkIndex < applicationNameCount) {
        char name[applicationNameCapacity];
        // The length is bounded by the entry's size, so a name that fills its entry without a
        // terminator is not read beyond it. An index outside the table leaves the field empty.
        copyBoundedCount(name, sizeof name, applicationNames[networkIndex],
                         lengthBounded(applicationNames[networkIndex], applicationNameCapacity));
        putText(name);
    }
    endField();
}

void putCryptoHeadSerial() {
    uint8_t serial[fieldCapacity];
    uint16_t length = 0;
    // Only a value of exactly 16 bytes is written; a shorter or longer one leaves the field empty.
    if (readBytes(50, serial, sizeof serial, &length) == historyOk && length == 16) {
        // As characters, ending early at a zero byte.
        char text[17];
        copyBoundedCount(text, sizeof text, reinterpret_cast<const char*>(serial), 16);
        putText(text);
    }
    endField();
}

// Gives 0 for a number that can't be read, which transactionTypeName treats like a value it
// doesn't know. Larger numbers keep their low 8 bits: 259 gives 3.
uint8_t lowByteOf(uint16_t tag) {
    uint32_t number = 0;
    return readNumber(tag, &number) == historyOk ? static_cast<uint8_t>(number) : 0;
}

// Puts a TAB after the last label too, as endField does in the record lines, so headings and
// records have the same number of columns.
void writeHeaderLine(std::FILE* stream) {
    for (const char* label : historyColumnLabels) {
        std::fputs(label, stream);
        std::fputc('\t', stream);
    }
    std::fputc('\n', stream);
}

// Gives writeHistoryLine the form the walk calls. The untyped pointer must be the open stream that
// exportHistory passed to walkHistoryFile.
void writeLineAction(void* stream, const uint8_t* header, unsigned terminal) {
    writeHistoryLine(static_cast<std::FILE*>(stream), header, terminal);
}

}  // namespace

// Only the status and the network index come from header; the other record fields are read by tag
// from the current record. A column added, removed or moved here needs the same change in
// historyColumnLabels and, if their number changes, in historyColumnCount, which also sets the
// buffer size.
void writeHistoryLine(std::FILE* stream, const uint8_t* header, unsigned terminal) {
    const uint8_t status = historyStatusCode(header);
    const uint8_t networkIndex = historyNetworkIndex(header);
    char field[fieldCapacity];
    // Without this reset the line would be added behind the previous record's.
    line.used = 0;

    putDateTime(69);
    // For status 4 this column is "2" and the next one "4 (desfeita pelo PDV)".
    putDecimal(static_cast<uint32_t>(statusClass(status)), 1);
    endField();
    // "%d (%s)": the code and its status text.
    putDecimal(status, 1);
    putText(" (");
    putText(statusText(status));
    putChar(')');
    endField();
    putDecimal(terminal, 1);
    endField();
    putDecimal(networkIndex, 1);
    endField();
    putNetworkName(networkIndex);
    // Puts the readable name together from tags 3, 70, 71, 72, 73 and 76. Five of these follow as
    // separate columns, and tag 76 comes further on.
    transactionTypeName(field, sizeof field);
    putField(field);
    putNumber(3, false);
    putNumber(70, false);
    putNumber(71, false);
    putNumber(72, true);
    putDate(73);
    putTextField(74);
    putNumber(5, true);
    putAmount(4, true);
    putNumber(8, false);
    putNumber(1, false);
    putTextField(66);
    putTextField(67);
    putTextField(68);
    putDateTimeText(77);
    // Six zeros count as no reference and leave the column empty, as twelve zeros do for the date
    // and time before it.
    if (readField(75, field) && !sameText(field, "000000")) putText(field);
    endField();
    // The order is that of the columns, not of the tag numbers.
    static const uint16_t referenceTags[] = {76, 79, 80, 65, 6};
    for (uint16_t tag : referenceTags) putTextField(tag);
    putAmount(81, true);
    // Tag 83 is the discount column, so its amount gets a minus sign; the two amounts around it
    // are written without one.
    putAmount(83, false);
    putAmount(82, true);
    putNumber(10, false);
    putNumber(18, false);
    // Tag 18 fills two columns, the number and its name. A number without a name, such as 2, still
    // shows in the first and leaves the second empty.
    uint32_t checkout = 0;
    const char* checkoutName =
        readNumber(18, &checkout) == historyOk ? checkoutTypeName(checkout) : nullptr;
    putField(checkoutName != nullptr ? checkoutName : "");
    putNumber(11, false);
    static const uint16_t additionalTags[] = {32, 33, 34, 35};
    for (uint16_t tag : additionalTags) putTextField(tag);
    putCryptoHeadSerial();
    putTextField(58);
    putTextField(59);

    // Written without a check of the room: the put functions leave this byte free. The line end
    // comes after the last field's TAB.
    line.text[line.used++] = '\n';
    std::fwrite(line.text, 1, line.used, stream);
}

// The code is unsigned, so the one comparison covers every value outside the table.
int statusClass(unsigned statusCode) {
    return (statusCode < statusCount ? statusTable[statusCode] : unknownStatus).statusClass;
}

const char* statusText(unsigned statusCode) {
    return (statusCode < statusCount ? statusTable[statusCode] : unknownStatus).text;
}

// Gives nullptr for 0, 2 and anything from 13 on, so the caller must test the result before using
// it as text.
const char* checkoutTypeName(uint32_t number) {
    return number < checkoutCount ? checkoutNames[number] : nullptr;
}

// The capacity must be at least 1, as the terminator is written at once. The longest result has 17
// characters, a sign and 16 of the picture, and needs 18 bytes.
void formatAmount(char* output, size_t capacity, const char* amount, bool positive) {
    // A text shorter than 12 digits is read as if zeros led it: the missing
    // digits are never taken from whatever follows its terminator.
    char digits[12];
    // Counts at most 12 characters, so the rest of a longer text is ignored.
    size_t used = 0;
    while (used < 12 && amount[used] != '\0') ++used;
    // "1234" has used = 4, so the first 8 places become '0' and places 8 to 11 take the four
    // characters.
    for (size_t i = 0; i < 12; ++i) digits[i] = i < 12 - used ? '0' : amount[i - (12 - used)];

    // Set before the zero test, so that the early return leaves an empty text and not old bytes of
    // the caller's buffer.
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
    // Dots and the space sort below '1' and are skipped along with the zeros, so the example
    // begins at place 8 as "1.234 56". The limit of 12 keeps the last digit before the space: five
    // cents give "0 05".
    size_t start = 0;
    while (start < 12 && picture[start] < '1') ++start;

    copyBounded(output, capacity, positive ? "" : "-");
    appendBounded(output, capacity, picture + start);
}

// Reads its tags itself, so a record must be current. Each case writes output, and the default
// covers an unreadable type, which arrives as 0.
void transactionTypeName(char* output, size_t capacity) {
    const uint8_t typeCode = lowByteOf(3);
    const uint8_t cardKind = lowByteOf(70);
    const uint8_t financingKind = lowByteOf(71);
    const uint8_t instalments = lowByteOf(72);
    // Six digits and the terminator. If the date can't be read into that size, zeros take its
    // place and a predated sale shows "PRE 00-00-00".
    char predated[7];
    if (readText(73, predated, sizeof predated) != historyOk) copyBounded(predated, 7, "000000");
    // Room for 12 characters. An unreadable reference becomes an empty text, and the cancellation
    // names then end after their blank.
    char cancelled[13];
    if (readText(76, cancelled, sizeof cancelled) != historyOk) cancelled[0] = '\0';

    switch (typeCode) {
        // Joins up to three parts: card kind 2, financing kind 4 and the date "231105" give "VD
        // DEB PRE 05-11-23". Unknown kinds add nothing, so a sale can end with a blank, as in "VD
        // CRED ".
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
                // The offsets are checked against the real length, as in piece, so a short date
                // gives blanks and not bytes behind its terminator.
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
        // Takes 0, 2 and the types from 15 on.
        default:
            copyBounded(output, capacity, "OUTRO/ADM");
            break;
    }
}

// Handles the terminals one by one; a failure at one goes on to the next. The whole export ends
// early only when the folder name doesn't fit.
void exportHistory() {
    // Taken once before the loop, so all file names carry the same day even if the export runs
    // past midnight.
    const std::tm today = localCalendar(currentTime());
    char exportDir[260];
    char desktop[260];
    // A folder or name that does not fit is never written to: cut, it would
    // name another file, and every terminal would overwrite the same one.
    bool named = readDesktopPath(desktop)
                     ? formatPath(exportDir, "%s\\%s", desktop, serverPackageName)
                     : formatPath(exportDir, "%s", serverPackageDir);
    if (!named) return;

    for (int terminal = 0; terminal < terminalCount; ++terminal) {
        char historyPath[260];
        if (!formatPath(historyPath, "%s\\term_%02u.hst", currentDataDir,
                        static_cast<unsigned>(terminal)))
            continue;
        char exportPath[260];
        // Terminal 7 with a window from 1 March 2024, exported on 15 March 2024, gives
        // "term07_ZV_240301_240315.txt". tm_year counts from 1900 and tm_mon from 0, hence the
        // additions.
        if (!formatPath(exportPath, "%s\\term%02d_ZV_%02u%02u%02u_%02u%02u%02u.txt", exportDir,
                        terminal, historyWindowStart.year % 100u,
                        unsigned{historyWindowStart.month}, unsigned{historyWindowStart.day},
                        static_cast<unsigned>((today.tm_year + 1900) % 100),
                        static_cast<unsigned>(today.tm_mon + 1),
                        static_cast<unsigned>(today.tm_mday)))
            continue;
        // Opened without sharing, so a history another program holds open can fail here with a
        // sharing violation, which the manifest lists as locked. It is opened before the output,
        // so a terminal without a history leaves no export file.
        platform::FileHandle history =
            createFileWithRetry(historyPath, platform::genericRead, platform::shareNone,
                                platform::openExisting, platform::fileFlagWriteThrough);
        if (history == platform::invalidFile) {
            // Most terminals have no history file; one that is there but
            // cannot be read is named in the manifest.
            uint32_t error = platform::lastError();
            if (error != platform::errorFileNotFound && error != platform::errorPathNotFound)
                manifestNotTaken(historyPath,
                                 error == platform::errorSharingViolation ? Omission::locked
                                 : error == platform::errorAccessDenied   ? Omission::accessDenied
                                                                          : Omission::copyFailed,
                                 error);
            continue;
        }

        std::FILE* stream = openStreamWithRetry(exportPath, "w");
        // The history is already open here, so it must be closed before going on to the next
        // terminal.
        if (stream == nullptr) {
            platform::closeFile(history);
            manifestNotTaken(exportPath, Omission::copyFailed, platform::lastError());
            continue;
        }
        // Written before the walk, so a history without records still gives a table with its
        // headings.
        writeHeaderLine(stream);
        HistoryWalkOutcome walk =
            walkHistoryFile(history, static_cast<unsigned>(terminal), writeLineAction, stream);
        // Closing writes out what the stream still buffers, so a full disk may show only here. The
        // result is needed for the ending below.
        bool written = std::fclose(stream) == 0;
        platform::closeFile(history);
        char ending[160];
        if (walk.damaged)
            formatText(ending, sizeof ending, "dano no deslocamento %u: %s", walk.damagedOffset,
                       walk.why);
        else
            copyBounded(ending, sizeof ending, walk.why);
        // A failed write replaces the walk's own ending, even one that tells of damage, because
        // the export file is then incomplete whatever the walk found.
        if (!written) copyBounded(ending, sizeof ending, "falha ao gravar a exporta\xE7\xE3o");
        // Reached for damaged histories and failed writes too; the ending text tells these apart
        // from a normal end.
        manifestExport(historyPath, exportPath, walk.records, ending);
    }
}
