// The history export's line, formatted in one pass into the output buffer:
// every field is read from the current record afresh and written where it
// goes, numbers and dates by hand with the formatter's digits, and a field
// that cannot be read stays empty without stopping the line.
#include "history/export_line.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "common/bounded.h"
#include "common/card_issuers.h"
#include "history/history_tags.h"

namespace {

struct StatusEntry {
    int statusClass;
    const char* text;
};

// By status code; codes from 19 on are unknown.
constexpr StatusEntry statusTable[] = {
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
constexpr StatusEntry unknownStatus = {2, "???"};

// The checkout editions by tag 18; number 2 has no name.
constexpr const char* checkoutNames[] = {
    nullptr,  "PDV Windows",  nullptr,           "PDV Linux",     "Web",
    "Mobile", "TEF Dedicado", "Autoatendimento", "POS Integrado", "PDV Android",
    "Totem",  "E-commerce",   "Quiosque",
};
constexpr uint32_t checkoutCount = sizeof checkoutNames / sizeof checkoutNames[0];

constexpr size_t fieldCapacity = 100;

// The line's writes carry no bounds of their own: the caller gives room for
// historyLineCapacity bytes, and no field writes more than fieldCapacity - 1
// of them (record texts are taken only when shorter than fieldCapacity, the
// export's own texts are short, as checked here).
constexpr bool fitsAField(const char* text) {
    return text == nullptr || std::char_traits<char>::length(text) + 6 < fieldCapacity;
}
static_assert([] {
    for (const StatusEntry& entry : statusTable)
        if (!fitsAField(entry.text)) return false;
    for (const char* name : checkoutNames)
        if (!fitsAField(name)) return false;
    return applicationNameCapacity < fieldCapacity;
}());

// Where the line being put together stands, and the reader of its record.
struct LineWriter {
    HistoryReader& reader;
    char* at;
};

void putBytes(LineWriter& out, const void* bytes, size_t count) {
    std::memcpy(out.at, bytes, count);
    out.at += count;
}

void putChar(LineWriter& out, char c) {
    *out.at++ = c;
}

void putText(LineWriter& out, const char* text) {
    putBytes(out, text, std::strlen(text));
}

// A fixed text of the export, its length known where it is written.
template <size_t size>
void putFixed(LineWriter& out, const char (&text)[size]) {
    putBytes(out, text, size - 1);
}

// What formatText writes for "%u" (and "%lu", and "%d" of a value that is not
// negative), with "%02u" when minimumDigits is 2.
void putDecimal(LineWriter& out, uint32_t value, unsigned minimumDigits) {
    if (value < 100) {
        // Most of a line's numbers: codes, indexes and the parts of dates.
        char* at = out.at;
        if (value >= 10 || minimumDigits > 1) *at++ = static_cast<char>('0' + value / 10);
        *at++ = static_cast<char>('0' + value % 10);
        out.at = at;
        return;
    }
    char digits[10];
    unsigned count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < minimumDigits) digits[count++] = '0';
    // Through a local pointer: a store through the line's char pointer could
    // be the pointer itself, so out.at would be written back at every byte.
    char* at = out.at;
    while (count > 0) *at++ = digits[--count];
    out.at = at;
}

// A record text as readText gives it: the value when it is shorter than
// capacity bytes, up to a zero byte in it; false otherwise, which leaves its
// field empty.
struct FieldText {
    const char* bytes;
    size_t length;
};

// The bytes before the first zero byte of count. Record texts are short: a
// loop here costs less than a call to memchr.
size_t textLength(const uint8_t* bytes, size_t count) {
    size_t length = 0;
    while (length < count && bytes[length] != 0) ++length;
    return length;
}

bool readField(HistoryReader& reader, uint16_t tag, FieldText& text,
               size_t capacity = fieldCapacity) {
    uint16_t length = 0;
    const uint8_t* value = nullptr;
    if (findElement(reader, tag, 0, &length, &value) != historyOk || length >= capacity)
        return false;
    text.bytes = reinterpret_cast<const char*>(value);
    text.length = textLength(value, length);
    return true;
}

bool sameText(const FieldText& text, const char* other) {
    const size_t length = std::strlen(other);
    return text.length == length && std::memcmp(text.bytes, other, length) == 0;
}

void putNumber(LineWriter& out, uint16_t tag, bool emptyWhenZero) {
    uint32_t number = 0;
    if (readNumber(out.reader, tag, &number) == historyOk && !(emptyWhenZero && number == 0))
        putDecimal(out, number, 1);
}

// Whether one of the eight bytes of word is zero, in any byte order.
bool hasZeroByte(uint64_t word) {
    return ((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) != 0;
}

// A record text up to a zero byte in it, copied as it is read, eight bytes
// at a time while none of them is zero: one pass over a short text costs
// less than finding its end and copying it apart.
void putRecordText(LineWriter& out, const uint8_t* value, size_t count) {
    char* const at = out.at;
    size_t i = 0;
    for (uint64_t word; i + 8 <= count; i += 8) {
        std::memcpy(&word, value + i, 8);
        if (hasZeroByte(word)) break;
        std::memcpy(at + i, &word, 8);
    }
    for (; i < count && value[i] != 0; ++i) at[i] = static_cast<char>(value[i]);
    out.at = at + i;
}

void putTextField(LineWriter& out, uint16_t tag) {
    uint16_t length = 0;
    const uint8_t* value = nullptr;
    if (findElement(out.reader, tag, 0, &length, &value) == historyOk && length < fieldCapacity)
        putRecordText(out, value, length);
}

// formatAmount's text of the first 12 characters of amount (length of them),
// at most 17 characters at output; returns how many.
size_t amountPicture(char* output, const char* amount, size_t length, bool positive) {
    // A text shorter than 12 digits is read as if zeros led it.
    char digits[12];
    const size_t used = length < 12 ? length : 12;
    for (size_t i = 0; i < 12; ++i) digits[i] = i < 12 - used ? '0' : amount[i - (12 - used)];

    bool anyAboveZero = false;
    for (char c : digits) anyAboveZero = anyAboveZero || c > '0';
    if (!anyAboveZero) return 0;

    char picture[16];
    for (size_t position = 0, next = 0; position < 16; ++position) {
        if (position == 1 || position == 5 || position == 9)
            picture[position] = '.';
        else if (position == 13)
            picture[position] = ' ';
        else
            picture[position] = digits[next++];
    }
    size_t start = 0;
    while (start < 12 && picture[start] < '1') ++start;

    char* at = output;
    if (!positive) *at++ = '-';
    for (size_t position = start; position < 16; ++position) *at++ = picture[position];
    return static_cast<size_t>(at - output);
}

void putAmount(LineWriter& out, uint16_t tag, bool positive) {
    FieldText text;
    if (readField(out.reader, tag, text))
        out.at += amountPicture(out.at, text.bytes, text.length, positive);
}

// "%02.2s" (pad '0') or "%2.2s" (pad ' ') of the piece of a text from offset
// on: at most two of its characters, the pad before when fewer, and a piece
// past the end empty. The formatter's own rule for "0", which printf leaves
// undefined for a text.
void putPiece(LineWriter& out, const FieldText& text, size_t offset, char pad) {
    const size_t rest = offset <= text.length ? text.length - offset : 0;
    char* at = out.at;
    at[0] = rest >= 2 ? text.bytes[offset] : pad;
    at[1] = rest >= 2 ? text.bytes[offset + 1] : rest == 1 ? text.bytes[offset] : pad;
    out.at = at + 2;
}

// "dd/mm/yy" of a "yymmdd" text.
void putDate(LineWriter& out, uint16_t tag) {
    FieldText text;
    if (!readField(out.reader, tag, text)) return;
    putPiece(out, text, 4, '0');
    putChar(out, '/');
    putPiece(out, text, 2, '0');
    putChar(out, '/');
    putPiece(out, text, 0, '0');
}

// "dd/mm/yy hh:mm" of a "yymmddhhmm.." text; empty when it is twelve zeros.
void putDateTimeText(LineWriter& out, uint16_t tag) {
    FieldText text;
    if (!readField(out.reader, tag, text) || sameText(text, "000000000000")) return;
    putPiece(out, text, 4, '0');
    putChar(out, '/');
    putPiece(out, text, 2, '0');
    putChar(out, '/');
    putPiece(out, text, 0, '0');
    putChar(out, ' ');
    putPiece(out, text, 6, '0');
    putChar(out, ':');
    putPiece(out, text, 8, '0');
}

// "%02u/%02u/%02u %02u:%02u" of day, month, two-digit year, hour and minute.
void putDateTime(LineWriter& out, uint16_t tag) {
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
void putStatus(LineWriter& out, uint8_t status) {
    putDecimal(out, status, 1);
    putChar(out, ' ');
    putChar(out, '(');
    putText(out, statusText(status));
    putChar(out, ')');
}

// A name that fills its whole slot, without a terminator, counts as none.
void putNetworkName(LineWriter& out, uint8_t networkIndex, const ApplicationNames& networkNames) {
    if (networkIndex < applicationNameCount)
        putBytes(out, networkNames[networkIndex],
                 lengthBounded(networkNames[networkIndex], applicationNameCapacity));
}

uint8_t lowByteOf(HistoryReader& reader, uint16_t tag) {
    uint32_t number = 0;
    return readNumber(reader, tag, &number) == historyOk ? static_cast<uint8_t>(number) : 0;
}

// A sale: "VD ", the card kind and the financing, such as "VD CRED 3P LOJ".
void putSaleName(LineWriter& out) {
    const uint8_t cardKind = lowByteOf(out.reader, 70);
    const uint8_t financingKind = lowByteOf(out.reader, 71);
    const uint8_t instalments = lowByteOf(out.reader, 72);
    putFixed(out, "VD ");
    if (cardKind == 1) putFixed(out, "CRED ");
    if (cardKind == 2) putFixed(out, "DEB ");
    if (cardKind == 3) putFixed(out, "VOUCH ");
    if (financingKind == 2 || financingKind == 3) {
        putDecimal(out, instalments, 1);
        putFixed(out, "P ");
        putFixed(out, financingKind == 2 ? "ADM" : "LOJ");
    }
    if (financingKind == 4 || financingKind == 5) {
        // A predated day of 7 characters or more reads as zeros.
        FieldText predated;
        if (!readField(out.reader, 73, predated, 7)) predated = {"000000", 6};
        putFixed(out, "PRE ");
        putPiece(out, predated, 4, ' ');
        putChar(out, '-');
        putPiece(out, predated, 2, ' ');
        putChar(out, '-');
        putPiece(out, predated, 0, ' ');
    }
}

// A cancellation's name and the cancelled reference, left out when it is 13
// characters or more.
void putCancelled(LineWriter& out, const char* name) {
    putText(out, name);
    FieldText cancelled;
    if (readField(out.reader, 76, cancelled, 13)) putBytes(out, cancelled.bytes, cancelled.length);
}

// The name of a type code that is a fixed text.
const char* fixedTypeName(uint8_t typeCode) {
    switch (typeCode) {
        case 3:
            return "FECHAMENTO";
        case 5:
            return "PREAUT";
        case 6:
        case 7:
        case 8:
            return "CONSULTA";
        case 10:
            return "SAQUE";
        case 11:
            return "DOACAO";
        case 12:
            return "PAG-CONTA";
        case 13:
            return "CANC CONTA";
        case 14:
            return "RECARGA";
        default:
            return "OUTRO/ADM";
    }
}

// The current record's transaction; at most 31 characters.
void putTransactionType(LineWriter& out) {
    const uint8_t typeCode = lowByteOf(out.reader, 3);
    if (typeCode == 1) return putSaleName(out);
    if (typeCode == 4) return putCancelled(out, "CANC ");
    if (typeCode == 9) return putCancelled(out, "CANC PREAUT ");
    putText(out, fixedTypeName(typeCode));
}

// An authorization of zeros only stands for none.
void putAuthorization(LineWriter& out, uint16_t tag) {
    FieldText text;
    if (readField(out.reader, tag, text) && !sameText(text, "000000"))
        putBytes(out, text.bytes, text.length);
}

void putCheckoutName(LineWriter& out, uint16_t tag) {
    uint32_t checkout = 0;
    const char* name =
        readNumber(out.reader, tag, &checkout) == historyOk ? checkoutTypeName(checkout) : nullptr;
    if (name != nullptr) putText(out, name);
}

// The serial as characters when it is 16 bytes, ending early at a zero byte.
void putCryptoHeadSerial(LineWriter& out, uint16_t tag) {
    uint16_t length = 0;
    const uint8_t* value = nullptr;
    if (findElement(out.reader, tag, 0, &length, &value) == historyOk && length == 16)
        putRecordText(out, value, 16);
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
constexpr ColumnSource columns[historyColumnCount] = {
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

// Whether a column holds its tag's value as it is read (not a number or
// a text the export derives): such a column follows its tag's policy.
bool carriesTagText(Column kind) {
    return kind == Column::text || kind == Column::authorization ||
           kind == Column::cryptoHeadSerial;
}

// The columns that are masked, by the policy of the tag they carry; asked at
// every field of every line.
const std::array<bool, historyColumnCount> scannedColumns = [] {
    std::array<bool, historyColumnCount> table{};
    for (int at = 0; at < historyColumnCount; ++at)
        table[at] = carriesTagText(columns[at].kind) &&
                    historyTagPolicy(columns[at].tag) == TagPolicy::scan;
    return table;
}();

// The record a line is written from: its header, terminal and network names.
struct LineSource {
    const uint8_t* header;
    unsigned terminal;
    const ApplicationNames& networkNames;
};

// A column of the given kind. Chosen when the line's code is compiled, so the
// line is a straight run of its 41 fields.
template <Column kind>
void putColumn(LineWriter& out, uint16_t tag, const LineSource& record) {
    if constexpr (kind == Column::dateTime) putDateTime(out, tag);
    if constexpr (kind == Column::statusClass)
        putDecimal(out, static_cast<uint32_t>(statusClass(historyStatusCode(record.header))), 1);
    if constexpr (kind == Column::status) putStatus(out, historyStatusCode(record.header));
    if constexpr (kind == Column::terminal) putDecimal(out, record.terminal, 1);
    if constexpr (kind == Column::networkIndex)
        putDecimal(out, historyNetworkIndex(record.header), 1);
    if constexpr (kind == Column::networkName)
        putNetworkName(out, historyNetworkIndex(record.header), record.networkNames);
    if constexpr (kind == Column::transactionType) putTransactionType(out);
    if constexpr (kind == Column::number) putNumber(out, tag, false);
    if constexpr (kind == Column::numberOrEmpty) putNumber(out, tag, true);
    if constexpr (kind == Column::date) putDate(out, tag);
    if constexpr (kind == Column::text) putTextField(out, tag);
    if constexpr (kind == Column::amount) putAmount(out, tag, true);
    if constexpr (kind == Column::negativeAmount) putAmount(out, tag, false);
    if constexpr (kind == Column::dateTimeText) putDateTimeText(out, tag);
    if constexpr (kind == Column::authorization) putAuthorization(out, tag);
    if constexpr (kind == Column::checkoutName) putCheckoutName(out, tag);
    if constexpr (kind == Column::cryptoHeadSerial) putCryptoHeadSerial(out, tag);
}

// Whether the masker can change a scanned column's text. Everything it masks
// (card_mask.h) is a PAN of cardNumberMinDigits digits or more, whole inside
// the text it is given: plain or grouped, as a track's, as EMV hex (its
// digits are the PAN's own) or as UTF-16LE (its digits are bytes '0' to '9'
// too); isIssuedCardNumber refuses fewer digits. A column is masked on its
// own, with nothing before it and its stream complete, so the number cut at
// a stream's end does not apply. A text with fewer digits, digits anywhere
// counted, stays as it is and counts nothing. The count stops once it is
// reached, or once the bytes left cannot make up the digits missing.
bool mayHoldCardNumber(const char* text, size_t length) {
    size_t digits = 0;
    for (size_t i = 0; digits < cardNumberMinDigits && digits + (length - i) >= cardNumberMinDigits;
         ++i)
        digits += text[i] >= '0' && text[i] <= '9';
    return digits >= cardNumberMinDigits;
}

// A scanned column's text is masked on its own: its bounds are the field's,
// not the TABs and the neighbouring columns.
void maskField(char* field, size_t length, CardMaskCounts& masked) {
    if (!mayHoldCardNumber(field, length)) return;
    CardMaskStream stream;
    maskCardsAtEnd(stream, field, length);
    masked.numbers += stream.counts.numbers;
    masked.tracks += stream.counts.tracks;
}

// One field and its TAB: every field, the last one too, is followed by one.
template <int at>
void putField(LineWriter& out, const LineSource& record, CardMaskCounts& masked) {
    char* const start = out.at;
    putColumn<columns[at].kind>(out, columns[at].tag, record);
    if (scannedColumns[at]) maskField(start, static_cast<size_t>(out.at - start), masked);
    putChar(out, '\t');
}

template <int... at>
void putFields(LineWriter& out, const LineSource& record, CardMaskCounts& masked,
               std::integer_sequence<int, at...>) {
    (putField<at>(out, record, masked), ...);
}

}  // namespace

size_t composeHistoryLine(char* line, HistoryReader& reader, const uint8_t* header,
                          unsigned terminal, const ApplicationNames& networkNames,
                          CardMaskCounts& masked) {
    const LineSource record = {header, terminal, networkNames};
    LineWriter out = {reader, line};
    putFields(out, record, masked, std::make_integer_sequence<int, historyColumnCount>{});
    putChar(out, '\n');
    return static_cast<size_t>(out.at - line);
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
    // Only the first 12 characters count: none after its terminator is read.
    size_t length = 0;
    while (length < 12 && amount[length] != '\0') ++length;
    char text[18];
    text[amountPicture(text, amount, length, positive)] = '\0';
    copyBounded(output, capacity, text);
}

void transactionTypeName(HistoryReader& reader, char* output, size_t capacity) {
    char name[32];
    LineWriter out = {reader, name};
    putTransactionType(out);
    *out.at = '\0';
    copyBounded(output, capacity, name);
}
