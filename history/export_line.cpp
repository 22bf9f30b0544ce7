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
#include "history/tag_shapes.h"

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

// Each writer takes where the line stands and returns where it ends: the
// place stays in a register through the line instead of going to memory at
// every field.
char* putBytes(char* at, const void* bytes, size_t count) {
    std::memcpy(at, bytes, count);
    return at + count;
}

char* putText(char* at, const char* text) {
    return putBytes(at, text, std::strlen(text));
}

// A fixed text of the export, its length known where it is written.
template <size_t size>
char* putFixed(char* at, const char (&text)[size]) {
    return putBytes(at, text, size - 1);
}

// What formatText writes for "%u" (and "%lu", and "%d" of a value that is not
// negative), with "%02u" when minimumDigits is 2.
char* putDecimal(char* at, uint32_t value, unsigned minimumDigits) {
    if (value < 100) {
        // Most of a line's numbers: codes, indexes and the parts of dates.
        if (value >= 10 || minimumDigits > 1) *at++ = static_cast<char>('0' + value / 10);
        *at++ = static_cast<char>('0' + value % 10);
        return at;
    }
    char digits[10];
    unsigned count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < minimumDigits) digits[count++] = '0';
    while (count > 0) *at++ = digits[--count];
    return at;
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

char* putNumber(char* at, HistoryReader& reader, uint16_t tag, bool emptyWhenZero) {
    uint32_t number = 0;
    if (readNumber(reader, tag, &number) == historyOk && !(emptyWhenZero && number == 0))
        return putDecimal(at, number, 1);
    return at;
}

// Whether one of the eight bytes of word is zero, in any byte order.
bool hasZeroByte(uint64_t word) {
    return ((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) != 0;
}

// A record text up to a zero byte in it, copied as it is read, eight bytes
// at a time while none of them is zero: one pass over a short text costs
// less than finding its end and copying it apart.
char* putRecordText(char* at, const uint8_t* value, size_t count) {
    size_t i = 0;
    for (uint64_t word; i + 8 <= count; i += 8) {
        std::memcpy(&word, value + i, 8);
        if (hasZeroByte(word)) break;
        std::memcpy(at + i, &word, 8);
    }
    for (; i < count && value[i] != 0; ++i) at[i] = static_cast<char>(value[i]);
    return at + i;
}

char* putTextField(char* at, HistoryReader& reader, uint16_t tag) {
    uint16_t length = 0;
    const uint8_t* value = nullptr;
    if (findElement(reader, tag, 0, &length, &value) == historyOk && length < fieldCapacity)
        return putRecordText(at, value, length);
    return at;
}

// formatAmount's text of the first 12 characters of amount (length of them),
// at most 17 characters at output; returns where it ends.
char* putAmountText(char* at, const char* amount, size_t length, bool positive) {
    // A text shorter than 12 digits is read as if zeros led it.
    char digits[12];
    const size_t used = length < 12 ? length : 12;
    for (size_t i = 0; i < 12; ++i) digits[i] = i < 12 - used ? '0' : amount[i - (12 - used)];

    bool anyAboveZero = false;
    for (char c : digits) anyAboveZero = anyAboveZero || c > '0';
    if (!anyAboveZero) return at;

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

    if (!positive) *at++ = '-';
    for (size_t position = start; position < 16; ++position) *at++ = picture[position];
    return at;
}

char* putAmount(char* at, HistoryReader& reader, uint16_t tag, bool positive) {
    FieldText text;
    if (readField(reader, tag, text)) return putAmountText(at, text.bytes, text.length, positive);
    return at;
}

// "%02.2s" (pad '0') or "%2.2s" (pad ' ') of the piece of a text from offset
// on: at most two of its characters, the pad before when fewer, and a piece
// past the end empty. The formatter's own rule for "0", which printf leaves
// undefined for a text.
char* putPiece(char* at, const FieldText& text, size_t offset, char pad) {
    const size_t rest = offset <= text.length ? text.length - offset : 0;
    at[0] = rest >= 2 ? text.bytes[offset] : pad;
    at[1] = rest >= 2 ? text.bytes[offset + 1] : rest == 1 ? text.bytes[offset] : pad;
    return at + 2;
}

// "dd/mm/yy" of a "yymmdd" text.
char* putDate(char* at, HistoryReader& reader, uint16_t tag) {
    FieldText text;
    if (!readField(reader, tag, text)) return at;
    at = putPiece(at, text, 4, '0');
    *at++ = '/';
    at = putPiece(at, text, 2, '0');
    *at++ = '/';
    return putPiece(at, text, 0, '0');
}

// "dd/mm/yy hh:mm" of a "yymmddhhmm.." text; empty when it is twelve zeros.
char* putDateTimeText(char* at, HistoryReader& reader, uint16_t tag) {
    FieldText text;
    if (!readField(reader, tag, text) || sameText(text, "000000000000")) return at;
    at = putPiece(at, text, 4, '0');
    *at++ = '/';
    at = putPiece(at, text, 2, '0');
    *at++ = '/';
    at = putPiece(at, text, 0, '0');
    *at++ = ' ';
    at = putPiece(at, text, 6, '0');
    *at++ = ':';
    return putPiece(at, text, 8, '0');
}

// "%02u/%02u/%02u %02u:%02u" of day, month, two-digit year, hour and minute.
char* putDateTime(char* at, HistoryReader& reader, uint16_t tag) {
    HistoryDateTime when{};
    if (readDateTime(reader, tag, &when) != historyOk) when = HistoryDateTime{};
    at = putDecimal(at, when.day, 2);
    *at++ = '/';
    at = putDecimal(at, when.month, 2);
    *at++ = '/';
    at = putDecimal(at, when.years % 100u, 2);
    *at++ = ' ';
    at = putDecimal(at, when.hour, 2);
    *at++ = ':';
    return putDecimal(at, when.minute, 2);
}

// "%d (%s)": the code and its status text.
char* putStatus(char* at, uint8_t status) {
    at = putDecimal(at, status, 1);
    at = putFixed(at, " (");
    at = putText(at, statusText(status));
    *at++ = ')';
    return at;
}

// A name that fills its whole slot, without a terminator, counts as none.
char* putNetworkName(char* at, uint8_t networkIndex, const ApplicationNames& networkNames) {
    if (networkIndex >= applicationNameCount) return at;
    const char* name = networkNames[networkIndex];
    return putBytes(at, name, lengthBounded(name, applicationNameCapacity));
}

uint8_t lowByteOf(HistoryReader& reader, uint16_t tag) {
    uint32_t number = 0;
    return readNumber(reader, tag, &number) == historyOk ? static_cast<uint8_t>(number) : 0;
}

// A sale: "VD ", the card kind and the financing, such as "VD CRED 3P LOJ".
char* putSaleName(char* at, HistoryReader& reader) {
    const uint8_t cardKind = lowByteOf(reader, 70);
    const uint8_t financingKind = lowByteOf(reader, 71);
    const uint8_t instalments = lowByteOf(reader, 72);
    at = putFixed(at, "VD ");
    if (cardKind == 1) at = putFixed(at, "CRED ");
    if (cardKind == 2) at = putFixed(at, "DEB ");
    if (cardKind == 3) at = putFixed(at, "VOUCH ");
    if (financingKind == 2 || financingKind == 3) {
        at = putDecimal(at, instalments, 1);
        at = putFixed(at, "P ");
        at = putFixed(at, financingKind == 2 ? "ADM" : "LOJ");
    }
    if (financingKind == 4 || financingKind == 5) {
        // A predated day of 7 characters or more reads as zeros.
        FieldText predated;
        if (!readField(reader, 73, predated, 7)) predated = {"000000", 6};
        at = putFixed(at, "PRE ");
        at = putPiece(at, predated, 4, ' ');
        *at++ = '-';
        at = putPiece(at, predated, 2, ' ');
        *at++ = '-';
        at = putPiece(at, predated, 0, ' ');
    }
    return at;
}

// A cancellation's name and the cancelled reference, left out when it is 13
// characters or more.
char* putCancelled(char* at, HistoryReader& reader, const char* name) {
    at = putText(at, name);
    FieldText cancelled;
    if (readField(reader, 76, cancelled, 13))
        return putBytes(at, cancelled.bytes, cancelled.length);
    return at;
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
char* putTransactionType(char* at, HistoryReader& reader) {
    const uint8_t typeCode = lowByteOf(reader, 3);
    if (typeCode == 1) return putSaleName(at, reader);
    if (typeCode == 4) return putCancelled(at, reader, "CANC ");
    if (typeCode == 9) return putCancelled(at, reader, "CANC PREAUT ");
    return putText(at, fixedTypeName(typeCode));
}

// An authorization of zeros only stands for none.
char* putAuthorization(char* at, HistoryReader& reader, uint16_t tag) {
    FieldText text;
    if (readField(reader, tag, text) && !sameText(text, "000000"))
        return putBytes(at, text.bytes, text.length);
    return at;
}

char* putCheckoutName(char* at, HistoryReader& reader, uint16_t tag) {
    uint32_t checkout = 0;
    const char* name =
        readNumber(reader, tag, &checkout) == historyOk ? checkoutTypeName(checkout) : nullptr;
    return name != nullptr ? putText(at, name) : at;
}

// The serial as characters when it is 16 bytes, ending early at a zero byte.
char* putCryptoHeadSerial(char* at, HistoryReader& reader, uint16_t tag) {
    uint16_t length = 0;
    const uint8_t* value = nullptr;
    if (findElement(reader, tag, 0, &length, &value) == historyOk && length == 16)
        return putRecordText(at, value, 16);
    return at;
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

// How the line masks a column: the export's own texts stay, a scanned tag's
// text is masked, a kept tag's text only when it is not of the tag's shape.
enum class ColumnMask : uint8_t { whole, scanned, byShape };

// Asked at every field of every line.
const std::array<ColumnMask, historyColumnCount> columnMasks = [] {
    std::array<ColumnMask, historyColumnCount> table{};
    for (int at = 0; at < historyColumnCount; ++at) {
        if (!carriesTagText(columns[at].kind)) continue;
        table[at] = historyTagPolicy(columns[at].tag) == TagPolicy::scan ? ColumnMask::scanned
                                                                         : ColumnMask::byShape;
    }
    return table;
}();

// The record a line is written from: its reader, header, terminal and
// network names.
struct LineSource {
    HistoryReader& reader;
    const uint8_t* header;
    unsigned terminal;
    const ApplicationNames& networkNames;
};

// A column of the given kind. Chosen when the line's code is compiled, so the
// line is a straight run of its 41 fields.
template <Column kind>
char* putColumn(char* at, uint16_t tag, const LineSource& record) {
    HistoryReader& reader = record.reader;
    const uint8_t* header = record.header;
    if constexpr (kind == Column::dateTime) return putDateTime(at, reader, tag);
    if constexpr (kind == Column::statusClass)
        return putDecimal(at, static_cast<uint32_t>(statusClass(historyStatusCode(header))), 1);
    if constexpr (kind == Column::status) return putStatus(at, historyStatusCode(header));
    if constexpr (kind == Column::terminal) return putDecimal(at, record.terminal, 1);
    if constexpr (kind == Column::networkIndex)
        return putDecimal(at, historyNetworkIndex(header), 1);
    if constexpr (kind == Column::networkName)
        return putNetworkName(at, historyNetworkIndex(header), record.networkNames);
    if constexpr (kind == Column::transactionType) return putTransactionType(at, reader);
    if constexpr (kind == Column::number) return putNumber(at, reader, tag, false);
    if constexpr (kind == Column::numberOrEmpty) return putNumber(at, reader, tag, true);
    if constexpr (kind == Column::date) return putDate(at, reader, tag);
    if constexpr (kind == Column::text) return putTextField(at, reader, tag);
    if constexpr (kind == Column::amount) return putAmount(at, reader, tag, true);
    if constexpr (kind == Column::negativeAmount) return putAmount(at, reader, tag, false);
    if constexpr (kind == Column::dateTimeText) return putDateTimeText(at, reader, tag);
    if constexpr (kind == Column::authorization) return putAuthorization(at, reader, tag);
    if constexpr (kind == Column::checkoutName) return putCheckoutName(at, reader, tag);
    if constexpr (kind == Column::cryptoHeadSerial) return putCryptoHeadSerial(at, reader, tag);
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
    masked += stream.counts;
}

// One field and its TAB: every field, the last one too, is followed by one.
template <int column>
char* putField(char* at, const LineSource& record, CardMaskCounts& masked) {
    char* const end = putColumn<columns[column].kind>(at, columns[column].tag, record);
    const size_t length = static_cast<size_t>(end - at);
    const ColumnMask mask = columnMasks[column];
    if (mask == ColumnMask::scanned ||
        (mask == ColumnMask::byShape && !historyValueKeptWhole(columns[column].tag, at, length)))
        maskField(at, length, masked);
    *end = '\t';
    return end + 1;
}

template <int... column>
char* putFields(char* at, const LineSource& record, CardMaskCounts& masked,
                std::integer_sequence<int, column...>) {
    ((at = putField<column>(at, record, masked)), ...);
    return at;
}

}  // namespace

size_t composeHistoryLine(char* line, HistoryReader& reader, const uint8_t* header,
                          unsigned terminal, const ApplicationNames& networkNames,
                          CardMaskCounts& masked) {
    const LineSource record = {reader, header, terminal, networkNames};
    char* at =
        putFields(line, record, masked, std::make_integer_sequence<int, historyColumnCount>{});
    *at++ = '\n';
    return static_cast<size_t>(at - line);
}

uint16_t historyColumnShapedTag(int column) {
    if (column < 0 || column >= historyColumnCount) return 0;
    return columnMasks[column] == ColumnMask::byShape ? columns[column].tag : 0;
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
    *putAmountText(text, amount, length, positive) = '\0';
    copyBounded(output, capacity, text);
}

void transactionTypeName(HistoryReader& reader, char* output, size_t capacity) {
    char name[32];
    *putTransactionType(name, reader) = '\0';
    copyBounded(output, capacity, name);
}
