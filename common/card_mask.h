// Masking card numbers and magnetic-track data in a stream of bytes, in place,
// while a copy passes through its buffers. A card number (PAN) keeps its first
// six and last four digits and gets '*' for the digits between; track 1 or 2
// data gets '*' from the PAN's seventh digit to the track's end. Nothing else
// changes, not even the length: binary files keep their structure and text
// keeps its offsets.
//
// What is a PAN: 13 to 19 digits, or groups of 4-4-4-4, 4-4-4-4-3, 4-6-5 or
// 4-6-4 digits joined by the same space, two spaces, tab, hyphen or dot; a
// brand's prefix and length and the Luhn digit (card_issuers.h). Its edges: no
// digit or '*' before or after it (a '*' stands for a digit this masker
// masked, so that a masked copy masked again stays as it is), no ASCII letter
// after it, no decimal point with a digit on its other side; letters right
// before it only as a card field name (PAN, CARD, CARTAO, NUMEROCARTAO...) or
// the history export's event column (EV), any case: other letters glued to
// digits are an identifier (a crypto-head serial CH..., hex). Five groups of
// four or more (an NF-e access key as a DANFE prints it) are one number, no
// PAN. A 13-digit valid EAN-13 and a 14-digit valid CNPJ (both check digits)
// are barcodes and companies unless a card field name (pan, card, cartao,
// numero_cartao...) comes right before it, with at most three of = : " ' >
// space between.
//
// Text saved as UTF-16LE (ASCII characters as the character and a zero byte)
// is read by the same rules, character by character.
//
// What is track data, its PAN valid as above and ungrouped:
//   track 1  %B<PAN>^<name>^<YYMM>...?   or  B<PAN>^<name>^<YYMM>...
//   track 2  ;<PAN>=<YYMM>...?           or  <PAN>=<YYMM>...
// The name is 0 to 26 characters of the track 1 set (space to '_', without
// '^', '%' and '?'). Without its start sentinel a track's YYMM must hold a month
// 01 to 12. The end: for track 1 begun with '%', the '?' that ends it when only
// track 1 characters come before it; otherwise the end of the digits after the
// YYMM (service code and discretionary data), and never past the track's
// longest form (ISO/IEC 7813: 76 characters from the 'B' on track 1, 37 from
// the PAN on track 2). Sentinels stay as they are.
//
// A copy loop feeds its buffer and writes only what is final; the rest (never
// more than cardMaskMaxHeld bytes, the shortest tail that could still begin a
// PAN or track) stays at the buffer's front, unchanged, to be fed again:
//
//   CardMaskStream stream;   // one per file
//   size_t held = 0;         // capacity > cardMaskMaxHeld
//   while ((got = read(buffer + held, capacity - held)) > 0) {
//       size_t ready = maskCardsInBuffer(stream, buffer, held + got);
//       write(buffer, ready);
//       held = held + got - ready;
//       memmove(buffer, buffer + ready, held);
//   }
//   maskCardsAtEnd(stream, buffer, held);
//   write(buffer, held);
//   // stream.counts: what was masked in this file
//
// Memory stays bounded by the caller's buffer; nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

// The exceptions that keep whole a number a PAN's checks allow: each proves
// by its own structure that the number is one of the desk's.
enum class CardKept { accessKey, barcode, cnpj };
constexpr size_t cardKeptKinds = 3;

// The exception's name in the manifest's "mascarado" row.
const char* cardKeptName(CardKept kind);

struct CardMaskCounts {
    uint64_t numbers = 0;               // PANs masked outside track data
    uint64_t tracks = 0;                // tracks masked (their PAN included)
    uint64_t kept[cardKeptKinds] = {};  // numbers kept whole, by exception

    uint64_t& keptBy(CardKept kind) { return kept[static_cast<size_t>(kind)]; }
    CardMaskCounts& operator+=(const CardMaskCounts& other);
};

// A byte value, or no byte (before the stream's first).
constexpr int cardMaskNoByte = -1;

// How many bytes before a buffer the scan looks back at: a field name and its
// separators before a PAN, or an EMV tag and length before the last 19 digits;
// in UTF-16LE two bytes each.
constexpr size_t cardMaskLookBehind = 64;

// One stream's scan between buffers.
struct CardMaskStream {
    // The last bytes before the next buffer, the last first (beforeCount of
    // them, fewer at the stream's start): a PAN's left edge depends on them.
    unsigned char before[cardMaskLookBehind] = {};
    size_t beforeCount = 0;
    CardMaskCounts counts;
};

// The most bytes maskCardsInBuffer holds back: a track 1 read from its PAN's
// first digit to one byte past its longest form, in UTF-16LE two bytes each.
constexpr size_t cardMaskMaxHeld = 2 * 76;

// Masks what is decided in data[0, size) and returns how many leading bytes
// are final. The bytes after them are unchanged and must begin the next call's
// data. A call with more than cardMaskMaxHeld bytes always makes progress.
size_t maskCardsInBuffer(CardMaskStream& stream, char* data, size_t size);

// How a stream ended: where its source ended, or cut while its source was
// still being written (a log that grew while it was copied), so that its last
// number may be only the start of one.
enum class CardStreamEnd { complete, cut };

// The end of the stream: masks all of data[0, size), the bytes the last call
// held back, as the stream's last. A cut stream also masks, from its seventh
// digit, a run of 12 to 18 digits at its very end that begins with an
// issuer's prefix: fifteen digits of a PAN give the sixteenth away.
void maskCardsAtEnd(CardMaskStream& stream, char* data, size_t size,
                    CardStreamEnd end = CardStreamEnd::complete);
