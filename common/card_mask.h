// Masking card numbers and magnetic-track data in a stream of bytes, in place,
// while a copy passes through its buffers. A card number (PAN) keeps its first
// six and last four digits and gets '*' for the digits between; track 1 or 2
// data gets '*' from the PAN's seventh digit to the track's end. Nothing else
// changes, not even the length: binary files keep their structure and text
// keeps its offsets.
//
// Masked by default: a number that can be a card number (13 to 19 digits, an
// issuer's prefix and length and the Luhn digit, card_issuers.h) is masked
// whatever joins its digits (up to three characters that are neither letters
// nor digits, a blank as URLs, JSON and XML write one, a line end inside a
// grouped number or a hex dump), whatever is glued to it (letters after it, a
// length prefix that states its own length: ISO 8583 LLVAR, TLV), however it
// is encoded (BCD digits in a hex dump, UTF-16LE or UTF-16BE text at any
// offset, read exactly as narrow text: a lone zero byte is the other half of
// a character). A number stays whole only when it proves to be something else
// (desk_numbers.h): an access key by its 44 digits, however they are broken
// over lines; a bank slip's typed line by its fields' check digits; a barcode
// by its check digit, or a CNPJ by its two, when no card field name stands
// before it. CardMaskCounts::kept counts what each kept.
// The rules in detail: card_mask_windows.cpp, card_mask_sequence.cpp,
// card_mask_tracks.cpp.
//
// A copy loop feeds its buffer and writes only what is final; the rest (never
// more than cardMaskMaxHeld bytes: a joined number read from its first digit,
// and what its decision reads after it) stays at the buffer's front, as this
// call left it, to be fed again:
//
//   CardMaskStream stream;   // one per file
//   size_t held = 0;         // capacity > cardMaskMaxHeld
//   while ((got = read(buffer + held, capacity - held)) > 0) {
//       size_t ready = maskCardsInBuffer(stream, buffer, held + got);
//       write(buffer, ready);
//       held = held + got - ready;
//       memmove(buffer, buffer + ready, held);
//   }
//   maskCardsAtEnd(stream, buffer, held, CardStreamEnd::cut);
//   write(buffer, held);
//   // stream.counts: what was masked in this file
//
// Memory stays bounded by the caller's buffer; nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

// The exceptions that keep whole a number a PAN's checks allow: each proves
// by its own structure that the number is one of the desk's.
enum class CardKept { accessKey, barcode, cnpj, bankSlip };
constexpr size_t cardKeptKinds = 4;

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
// separators before a PAN, and the start of a dump's line (its offset), in
// UTF-16 two bytes each.
constexpr size_t cardMaskLookBehind = 256;

// One stream's scan between buffers.
struct CardMaskStream {
    // The last bytes before the next buffer, the last first (beforeCount of
    // them, fewer at the stream's start): a PAN's left edge depends on them.
    unsigned char before[cardMaskLookBehind] = {};
    size_t beforeCount = 0;
    // How many bytes at the front of the next buffer the hex views were read
    // through, and whether a view goes on there.
    size_t hexRead = 0;
    bool hexGoesOn = false;
    CardMaskCounts counts;
};

// The most bytes maskCardsInBuffer holds back: a hex view's segment, a
// joined number from its first digit, and a track's data after it.
constexpr size_t cardMaskMaxHeld = 8192;

// Masks what is decided in data[0, size) and returns how many leading bytes
// are final. The bytes after them must begin the next call's data as this call
// left them. A call with more than cardMaskMaxHeld bytes always makes progress.
size_t maskCardsInBuffer(CardMaskStream& stream, char* data, size_t size);

// How a stream ended: a value that ends where its bytes do (a field, an
// element), or a copy of a file, which a writer may have paused in the middle
// of a number (for longer than a copy takes, whether or not the file grew).
enum class CardStreamEnd { complete, cut };

// The end of the stream: masks all of data[0, size), the bytes the last call
// held back, as the stream's last. A cut stream also masks, from its seventh
// digit, a number of seven to nineteen digits (joined or not) at its very end,
// with no line end after it, that begins with an issuer's prefix: fifteen
// digits of a PAN give the sixteenth away. Only an access key it is part of
// keeps it whole.
void maskCardsAtEnd(CardMaskStream& stream, char* data, size_t size,
                    CardStreamEnd end = CardStreamEnd::complete);
