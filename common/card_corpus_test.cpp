// The masker's rules against a corpus made here from a seeded generator: PANs
// of every brand in every shape the product's logs use, and the desk's numbers
// that look like them. Every PAN must be masked (a 13-digit valid EAN-13 and a
// 14-digit valid CNPJ without a card field name aside, the rule's known cost);
// at most 0.5% of any look-alike family may change. Each family's rate is
// printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/card_mask.h"
#include "common/card_mask_testing.h"

namespace {

// A fixed xorshift generator: the same corpus on every build.
class Random {
  public:
    // One xorshift step, then the low 11 bits are dropped and the rest is reduced to 0 to bound -
    // 1. bound must not be zero. Every call moves the state, so adding or removing a draw changes
    // all that follows it in the same test.
    uint32_t below(uint32_t bound) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<uint32_t>((state_ >> 11) % bound);
    }
    char digit() { return static_cast<char>('0' + below(10)); }
    std::string digits(size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += digit();
        return text;
    }
    // Each draw picks one of 16 positions, so alphabet must hold at least 16 characters.
    std::string hex(size_t count, const char* alphabet = "0123456789abcdef") {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += alphabet[below(16)];
        return text;
    }

  private:
    // The state must start non-zero: shifts and xors of zero give zero for ever. Each test makes
    // its own Random and so begins again from this same seed.
    uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

int digitAt(const std::string& digits, size_t i) {
    return digits[i] - '0';
}

// body is the number without its check digit. Counting goes from the right, and the last digit of
// body is doubled because the check digit will stand to its right. For 7992739871 the doubled
// digits give 28 and the others 39; 67 needs 3 to reach a multiple of ten, so the digit is '3'.
char luhnDigit(const std::string& body) {
    int sum = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        int d = digitAt(body, body.size() - 1 - i);
        if (i % 2 == 0) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    // The outer % 10 turns the 10 that a sum already divisible by ten would give into 0.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

char eanDigit(const std::string& body) {
    int sum = 0;
    const size_t n = body.size();  // weight 3 on the digit next to the check digit
    // Weights are set by the distance from the end, so the same code serves the 12 digits of an
    // EAN-13 and the 7 of an EAN-8. For 400638133393 the weighted sum is 89 and the check digit 1.
    for (size_t i = 0; i < n; ++i) sum += digitAt(body, i) * ((n - i) % 2 == 1 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The weight falls by one a digit and, after 2, starts again at wrapAt. firstWeight must be chosen
// so that the last digit of body gets weight 2: twelve CNPJ digits take 5 4 3 2 9 8 7 6 5 4 3 2.
// For 112223330001 the sum is 102, the rest by 11 is 3, and the digit is 8.
char mod11Digit(const std::string& body, int firstWeight, int wrapAt) {
    int sum = 0;
    int weight = firstWeight;
    for (size_t i = 0; i < body.size(); ++i) {
        sum += digitAt(body, i) * weight;
        weight = weight == 2 ? wrapAt : weight - 1;
    }
    const int rest = sum % 11;
    // A rest of 0 or 1 would give 11 or 10, which is no single digit; both become 0.
    return static_cast<char>('0' + (rest < 2 ? 0 : 11 - rest));
}

std::string cnpj(Random& random) {
    std::string body = random.digits(8) + "0001";
    // The order counts: the second check digit is computed over thirteen digits, the first check
    // digit among them, which is why its weights start one higher.
    body += mod11Digit(body, 5, 9);
    body += mod11Digit(body, 6, 9);
    return body;
}

bool isValidEan13(const std::string& digits) {
    return digits.size() == 13 && eanDigit(digits.substr(0, 12)) == digits[12];
}
bool isValidCnpj(const std::string& digits) {
    // The size is tested first, so the fixed positions 12 and 13 are read only in a string that
    // has them.
    return digits.size() == 14 && mod11Digit(digits.substr(0, 12), 5, 9) == digits[12] &&
           mod11Digit(digits.substr(0, 13), 6, 9) == digits[13];
}

// A brand's prefixes (one chosen at random) and lengths, as issuers hand out.
struct Brand {
    const char* name;
    std::vector<std::string> prefixes;
    std::vector<size_t> lengths;
};

// The table is built on the first call and shared after that. The order matters to
// MeasuresWhatTheDeskNumberRuleCosts, which takes entry 0 for its 13-digit numbers and entry 3 for
// its 14-digit ones.
const std::vector<Brand>& brands() {
    static const std::vector<Brand> table = {
        {"Visa", {"4"}, {13, 16, 19}},
        {"Mastercard", {"51", "52", "53", "54", "55", "2221", "2720", "23"}, {16}},
        {"American Express", {"34", "37"}, {15}},
        {"Diners", {"36"}, {14, 16}},
        {"Diners 30/38/39", {"300", "305", "3095", "38", "39"}, {16, 19}},
        {"Discover", {"6011", "644", "65"}, {16, 19}},
        {"JCB", {"3528", "3589", "354"}, {16}},
        {"Elo", {"636368", "504175", "509", "650031", "6516"}, {16}},
        {"Hipercard", {"606282", "384100"}, {16}},
        {"Aura", {"507", "500"}, {16, 19}},
        {"Maestro", {"5018", "5020", "5038", "5893", "6304", "6759", "6761", "6763"}, {13, 16, 19}},
        {"UnionPay", {"621", "625", "628"}, {16, 19}},
        {"Mir", {"2200", "2204"}, {16}},
    };
    return table;
}

std::string pan(Random& random, const Brand& brand, size_t length) {
    std::string body = brand.prefixes[random.below(static_cast<uint32_t>(brand.prefixes.size()))];
    // length counts the whole PAN, so one place is left for the check digit: prefix 4 at length 16
    // takes 14 random digits. The prefix must be shorter than length, or the unsigned subtraction
    // wraps.
    body += random.digits(length - 1 - body.size());
    return body + luhnDigit(body);
}

// One text of the corpus: the bytes around a PAN and the PAN as written.
struct Item {
    std::string text;
    std::string written;  // what must not survive whole
    bool named = true;    // a card field name, track or EMV tag says what it is
};

// Takes 14, 15, 16 or 19 digits only; the caller turns the other lengths away first. The joint
// goes between groups and never at either end, so the result can serve as an item's written form.
std::string grouped(const std::string& digits, const std::string& joint) {
    // 14, 15, 16 and 19 digits
    static const std::vector<size_t> shapes[] = {{4, 6, 4}, {4, 6, 5}, {4, 4, 4, 4},
                                                 {},        {},        {4, 4, 4, 4, 3}};
    // The shapes are indexed by length less 14: 19 digits take entry 5 and are cut 4 4 4 4 3. The
    // two empty entries keep the places of 17 and 18.
    const std::vector<size_t>& shape = shapes[digits.size() - 14];
    std::string text;
    size_t at = 0;
    for (size_t g = 0; g < shape.size(); ++g) {
        if (g > 0) text += joint;
        text += digits.substr(at, shape[g]);
        at += shape[g];
    }
    return text;
}

// Two capital hex digits for a value below 256. The TLV shapes use it for their length byte.
std::string hexByte(size_t value) {
    const char* hex = "0123456789ABCDEF";
    return std::string{hex[value / 16], hex[value % 16]};
}

// The shapes a PAN takes in the product's logs; false when it has no such shape.
using Shape = bool (*)(Random&, const std::string&, Item&);

// Each shape must put written into text exactly as it stands there, joints and padding included.
// checkPans searches the masked copy for written, so a mismatch would count as masked whatever the
// masker did.
const Shape shapes[] = {
    [](Random&, const std::string& p, Item& item) {
        // named is false here because nothing in the line says card. The shapes that leave the
        // third value out keep its default, true, and get no allowance for desk numbers.
        item = {"2025-12-17 10:31:02.123 [TEF] aprovada " + p + " NSU 123456", p, false};
        return true;
    },
    [](Random& random, const std::string& p, Item& item) {
        if (p.size() == 13 || p.size() == 17 || p.size() == 18) return false;
        static const char* joints[] = {" ", "-", ".", "\t", "  "};
        const std::string written = grouped(p, joints[random.below(5)]);
        item = {"cartao " + written + " 12/29", written};
        return true;
    },
    [](Random&, const std::string& p, Item& item) {
        item = {"pan=" + p + "&nsu=000123456789", p};
        return true;
    },
    [](Random&, const std::string& p, Item& item) {
        item = {"{\"numero_cartao\":\"" + p + "\",\"valor\":\"12.50\"}", p};
        return true;
    },
    [](Random&, const std::string& p, Item& item) {
        item = {"<Transacao><PAN>" + p + "</PAN></Transacao>", p};
        return true;
    },
    [](Random&, const std::string& p, Item& item) {
        item = {"PAN" + p + ";EV" + p + ";", "PAN" + p};
        return true;
    },
    [](Random& random, const std::string& p, Item& item) {
        // Hex data comes in whole bytes, so an odd PAN is padded with F, and the length byte
        // counts bytes, not digits: 15 digits become 16 characters and length 08, 19 become 20 and
        // 0A. The F stays out of written, which is the PAN alone.
        const std::string value = p.size() % 2 == 1 ? p + "F" : p;
        item = {"9F2608" + random.hex(16, "0123456789ABCDEF") + "5A" + hexByte(value.size() / 2) +
                    value + "5F24032912319F1A020076",
                p};
        return true;
    },
    [](Random& random, const std::string& p, Item& item) {
        // The discretionary data is 0 to 7 digits, so the value's length is now odd, now even. A
        // 16-digit PAN with 8 characters from the D on and 3 random digits makes 27; the F brings
        // it to 28, and the length byte is 0E.
        std::string value = p + "D2912201" + random.digits(static_cast<size_t>(random.below(8)));
        if (value.size() % 2 == 1) value += "F";
        item = {
            "9F270180"
            "57" +
                hexByte(value.size() / 2) + value + "5F2A020986",
            p};
        return true;
    },
    [](Random& random, const std::string& p, Item& item) {
        item = {"t2eq=" + p + "D2912201" + random.digits(9) + " fim", p};
        return true;
    },
    [](Random& random, const std::string& p, Item& item) {
        item = {"%B" + p + "^SILVA/JOAO DA^2912101" + random.digits(12) + "?", p};
        return true;
    },
    [](Random& random, const std::string& p, Item& item) {
        item = {"T2=;" + p + "=2912101" + random.digits(10) + "?", p};
        return true;
    },
    // Groups of four joined by joints of any kind, not alike.
    [](Random& random, const std::string& p, Item& item) {
        static const char* joints[] = {"/", "_", "|", ":", "; ", "%20", "&#32;", "\\u0020", " - "};
        std::string written;
        for (size_t at = 0; at < p.size(); at += 4)
            written += (at ? joints[random.below(9)] : "") + p.substr(at, 4);
        item = {"ref " + written + " ok", written, false};
        return true;
    },
    // A line wrapped in the middle of the number.
    [](Random& random, const std::string& p, Item& item) {
        // The cut leaves at least four digits on each side: for 16 digits below(9) gives 0 to 8,
        // so it falls after digit 4 to 12.
        const size_t cut = 4 + random.below(static_cast<uint32_t>(p.size() - 7));
        const std::string written = p.substr(0, cut) + "\r\n" + p.substr(cut);
        item = {"cartao " + written + " fim", written};
        return true;
    },
    // ISO 8583 field 2 with its length glued; letters glued after a PAN.
    [](Random&, const std::string& p, Item& item) {
        // The length and the PAN make one run of digits: a 16-digit PAN stands in a run of 18 that
        // begins with 16. The masker has to find it inside the longer run.
        item = {"F002=" + std::to_string(p.size()) + p + " F004=000000001250", p};
        return true;
    },
    [](Random&, const std::string& p, Item& item) {
        item = {"pan=" + p + "ok", p};
        return true;
    },
    // Tag 5A in a dump of spaced bytes, F-padded when odd.
    [](Random&, const std::string& p, Item& item) {
        // Here written is the spaced bytes with any F padding, since that is how the number stands
        // in the dump: an odd PAN ends in a byte such as 1F.
        const std::string value = p.size() % 2 == 1 ? p + "F" : p;
        std::string written;
        for (size_t at = 0; at < value.size(); at += 2)
            written += (at ? " " : "") + value.substr(at, 2);
        item = {"9F 26 08 A1 B2 5A " + hexByte(value.size() / 2) + " " + written + " 5F 24 03",
                written};
        return true;
    },
};

// Whether a PAN may stay: a valid EAN-13 or CNPJ written alone with no card
// field name, the rule's known cost.
bool mayStay(const Item& item) {
    // Of the unnamed shapes only the plain log line can be excused. In the one with mixed joints
    // written is at least 16 characters long, 13 digits and three joints, and both checks want
    // exactly 13 or 14.
    return !item.named && (isValidEan13(item.written) || isValidCnpj(item.written));
}

// Text in an encoding: 1 narrow, 2 UTF-16LE, 3 UTF-16BE (its characters two
// bytes each either way).
std::string encoded(const std::string& text, size_t width) {
    // width is a code, not a byte count: 3 takes two bytes a character just as 2 does.
    return width == 1 ? text : width == 2 ? utf16(text) : utf16be(text);
}

// Items joined by line ends, masked through a copy loop whose reads cut them
// anywhere; the same as each item's copy, by its offset.
std::string maskLines(const std::vector<Item>& items, size_t* offsets, size_t width) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        // A byte offset into the unmasked text. The callers use it on the masked copy, so they
        // rely on masking to keep every byte's position. offsets must have room for one entry an
        // item.
        offsets[i] = text.size();
        const std::string line = items[i].text + "\r\n";
        text += encoded(line, width);
    }
    const Masked copied = copyMasked(text, cardMaskMaxHeld + 4096, {1000, 37, 4096, 151});
    // Where the reads happen to cut the text may not change any decision, so the streamed copy
    // must equal the text masked in one piece.
    EXPECT_EQ(copied.text, maskOnItsOwn(text).text);
    return copied.text;
}

// missed is the bad outcome of either kind: a PAN left whole, or a desk number changed.
struct Tally {
    size_t items = 0;
    size_t missed = 0;
};

void reportRate(const char* family, const Tally& tally) {
    // An empty tally prints 0.00% instead of dividing by zero.
    std::printf("card corpus: %-34s %6zu items, %5zu changed/left (%.2f%%)\n", family, tally.items,
                tally.missed, tally.items ? 100.0 * tally.missed / tally.items : 0.0);
}

// Every brand's PANs in every shape, narrow and UTF-16LE.
void checkPans(size_t width, const char* label) {
    // Starting from the seed gives each encoding the same items. The 22 brand lengths, 12 rounds
    // and 16 shapes make 4224; the grouped shape turns down the two 13-digit lengths, 24 times in
    // all, which leaves 4200.
    Random random;
    std::vector<Item> items;
    constexpr size_t perShape = 12;
    for (const Brand& brand : brands())
        for (size_t length : brand.lengths)
            for (size_t n = 0; n < perShape; ++n)
                for (Shape shape : shapes) {
                    Item item;
                    // A new PAN is drawn for every shape, even one that then turns it down.
                    if (shape(random, pan(random, brand, length), item) && !item.text.empty())
                        items.push_back(item);
                }
    std::vector<size_t> offsets(items.size());
    const std::string masked = maskLines(items, offsets.data(), width);
    // Masking must be stable: what it writes in place of a number may not look like a number or a
    // track to a second pass.
    const Masked again = maskOnItsOwn(masked);
    EXPECT_EQ(again.counts.numbers + again.counts.tracks, 0u) << "a masked copy masked again";
    Tally tally;
    size_t stayed = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const size_t bytes = width == 1 ? 1 : 2;
        // The slice is this item's own bytes without its line end, so a neighbour's digits cannot
        // be taken for its PAN.
        const std::string out = masked.substr(offsets[i], item.text.size() * bytes);
        const std::string written = encoded(item.written, width);
        ++tally.items;
        if (out.find(written) == std::string::npos) continue;
        if (mayStay(item)) {
            ++stayed;
            continue;
        }
        ++tally.missed;
        // A failure is recorded without leaving the loop, so one run lists all the PANs left whole
        // and still prints the rate.
        ADD_FAILURE() << "left whole: " << item.text;
    }
    reportRate(label, tally);
    std::printf("card corpus: %-34s %6zu valid EAN-13/CNPJ left by rule\n", label, stayed);
}

TEST(CardCorpus, MasksEveryBrandInEveryShape) {
    checkPans(1, "PANs, narrow");
}

TEST(CardCorpus, MasksEveryBrandInEveryShapeInUtf16) {
    checkPans(2, "PANs, UTF-16LE");
    checkPans(3, "PANs, UTF-16BE");
}

// Each PAN alone, as a value or a file that ends with it.
TEST(CardCorpus, MasksPansAtAValuesEnds) {
    Random random;
    Tally tally;
    for (const Brand& brand : brands())
        for (size_t length : brand.lengths)
            for (size_t n = 0; n < 20; ++n) {
                const std::string p = pan(random, brand, length);
                for (const std::string& value : {p, "EV" + p, "cartao: " + p}) {
                    ++tally.items;
                    const bool whole = maskOnItsOwn(value).text.find(p) != std::string::npos;
                    // Only the value that starts with cartao begins with a c. It has a card field
                    // name, so it must be masked even when the PAN is also a valid EAN-13 or CNPJ;
                    // the bare and the EV forms may stay then.
                    if (whole && !(value.front() != 'c' && (isValidEan13(p) || isValidCnpj(p)))) {
                        ++tally.missed;
                        ADD_FAILURE() << "left whole: " << value;
                    }
                }
            }
    reportRate("PANs on their own", tally);
}

// What the EAN-13 and CNPJ rule costs: the share of real 13-digit Visa and
// Maestro and 14-digit Diners numbers that pass those checks too.
TEST(CardCorpus, MeasuresWhatTheDeskNumberRuleCosts) {
    Random random;
    constexpr size_t count = 20000;
    size_t ean = 0;
    size_t company = 0;
    for (size_t i = 0; i < count; ++i) {
        ean += isValidEan13(pan(random, brands()[0], 13)) ? 1 : 0;
        company += isValidCnpj(pan(random, brands()[3], 14)) ? 1 : 0;
    }
    std::printf("card corpus: 13-digit PANs that are valid EAN-13: %.2f%%\n", 100.0 * ean / count);
    std::printf("card corpus: 14-digit PANs that are valid CNPJ:   %.2f%%\n",
                100.0 * company / count);
    // One check digit agrees by chance about once in ten, so about 2000 of the 20000 are expected
    // and the limit is 4000. The CNPJ's two digits agree about once in a hundred: some 200
    // expected, with a limit of 400.
    EXPECT_LT(ean, count / 5);
    EXPECT_LT(company, count / 50);
}

// The desk's numbers: one generator per family.
using LookAlike = std::string (*)(Random&);

// The parts before the check digit make 43 digits: 2 of state, 2 of year, 2 of month, 14 of CNPJ,
// 2 of model, then 3, 9, 1 and 8. With 43 digits the weights must start at 4 to end at 2, and the
// whole key has 44.
std::string nfeKey(Random& random) {
    static const char* states[] = {"35", "33", "31", "41", "43", "52", "29", "26"};
    const uint32_t month = 1 + random.below(12);
    std::string key = states[random.below(8)] + std::string("2") + random.digit() +
                      static_cast<char>('0' + month / 10) + static_cast<char>('0' + month % 10) +
                      cnpj(random) + "55" + random.digits(3) + random.digits(9) + "1" +
                      random.digits(8);
    return key + mod11Digit(key, 4, 9);
}

std::string groupsOfFour(const std::string& digits, const char* joint) {
    std::string text;
    for (size_t i = 0; i < digits.size(); i += 4) text += (i ? joint : "") + digits.substr(i, 4);
    return text;
}

std::string eanBarcode(Random& random) {
    static const char* prefixes[] = {"789", "790", "400", "412", "440", "500", "501", "509",
                                     "300", "370", "690", "880", "590", "560", "000", "070"};
    const std::string body = prefixes[random.below(16)] + random.digits(9);
    return body + eanDigit(body);
}

std::string cpf(Random& random) {
    std::string body = random.digits(9);
    // The weights run from 10 down to 2 over nine digits, then from 11 down to 2 over ten, so the
    // wrap value never comes into use. For 111444777 the sum is 162, the rest 8 and the first
    // check digit 3.
    body += mod11Digit(body, 10, 10);
    body += mod11Digit(body, 11, 11);
    return body;
}

// 15 digits with a valid Luhn digit, some at 30, 35, 45 or 53, where card ranges lie. Length is
// what tells those apart: no issuer range there has 15 digits.
std::string imei(Random& random) {
    static const char* bodies[] = {"35", "86", "01", "99", "45", "30", "33", "53"};
    const std::string body = bodies[random.below(8)] + random.digits(12);
    return body + luhnDigit(body);
}

// 19 or 20 digits with a valid Luhn digit. 19 is a card's length too, so the prefix decides: 8955
// lies above every issuer range.
std::string iccid(Random& random) {
    const std::string body = "8955" + random.digits(14 + random.below(2));
    return body + luhnDigit(body);
}

// A bank slip's typed line: three fields with their mod-10 check digits, the
// slip's own check digit, its due-date factor and amount.
char mod10Digit(const std::string& body) {
    int sum = 0;
    int weight = 2;
    for (size_t i = body.size(); i-- > 0;) {
        const int product = digitAt(body, i) * weight;
        // The digits of a product are added, so 9 times 2 counts as 1 + 8 = 9. The weights
        // alternate 2 and 1 from the right, which gives the same digit as luhnDigit.
        sum += product / 10 + product % 10;
        weight = 3 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string boletoLine(Random& random) {
    std::string f;
    for (size_t field : {9, 10, 10}) {
        const std::string body = random.digits(field);
        f += body + mod10Digit(body);
    }
    // The three fields have made 10 + 11 + 11 = 32 digits; 1, 4 and 10 more bring the line to 47.
    // The factor is drawn from 1000 to 9999 so that it always has four digits, as the fixed cuts
    // below need.
    f += random.digits(1) + std::to_string(1000 + random.below(9000)) + random.digits(10);
    return f.substr(0, 5) + "." + f.substr(5, 5) + " " + f.substr(10, 5) + "." + f.substr(15, 6) +
           " " + f.substr(21, 5) + "." + f.substr(26, 6) + " " + f.substr(32, 1) + " " +
           f.substr(33);
}

const struct {
    const char* name;
    LookAlike make;
} lookAlikes[] = {
    {"NF-e keys in groups of four",
     [](Random& r) { return "Chave " + groupsOfFour(nfeKey(r), " "); }},
    {"NF-e keys, other joints",
     [](Random& r) { return groupsOfFour(nfeKey(r), r.below(2) ? "." : "  "); }},
    {"NF-e keys plain", [](Random& r) { return "chNFe=" + nfeKey(r); }},
    {"EAN-13 barcodes", [](Random& r) { return "item " + eanBarcode(r) + " qtd 1"; }},
    {"EAN-13 in JSON", [](Random& r) { return "{\"ean\":\"" + eanBarcode(r) + "\"}"; }},
    {"EAN-8 barcodes",
     [](Random& r) {
         const std::string body = "789" + r.digits(4);
         return "ean8 " + body + eanDigit(body);
     }},
    {"CNPJ plain", [](Random& r) { return "CNPJ: " + cnpj(r); }},
    {"CNPJ punctuated",
     [](Random& r) {
         const std::string c = cnpj(r);
         return c.substr(0, 2) + "." + c.substr(2, 3) + "." + c.substr(5, 3) + "/" +
                c.substr(8, 4) + "-" + c.substr(12);
     }},
    {"CPF plain and punctuated",
     [](Random& r) {
         const std::string c = cpf(r);
         return "cpf=" + c + " " + c.substr(0, 3) + "." + c.substr(3, 3) + "." + c.substr(6, 3) +
                "-" + c.substr(9);
     }},
    {"timestamps, 13 and 17 digits",
     [](Random& r) {
         // The first number has 13 digits and the other two 17, all of them lengths a card number
         // may have.
         return "ts=17" + r.digits(11) + " " + "2025121" + r.digit() + r.digits(9) + " ns=17" +
                r.digits(15);
     }},
    {"NSU and authorisations",
     [](Random& r) {
         // The NSU has 6 to 12 digits, always short of a PAN's 13. The DOC does reach 13, but its
         // leading zeros lie outside every issuer range.
         return "NSU=" + r.digits(6 + r.below(7)) + " AUT=" + r.digits(6) + " DOC=0000" +
                r.digits(9);
     }},
    {"merchant codes, 15 digits at 38/39",
     [](Random& r) {
         // The Luhn digit is valid and cards do begin with 38 and 39, but the issuer table gives
         // those 14 or 16 to 19 digits, never 15.
         const std::string body = (r.below(2) ? "38" : "39") + r.digits(12);
         return "EC=" + body + luhnDigit(body);
     }},
    {"crypto-head serials, CH and 14 digits",
     [](Random& r) {
         // 14 digits, a valid Luhn digit and a Diners prefix can make a number that passes the
         // issuer table too. What stands before the digits has to tell it from a PAN.
         const std::string body = (r.below(2) ? "36" : "30") + r.digits(11);
         // The literal is split because C is a hex digit: written in one piece, the escape would
         // run on and take it in.
         return "\x10"
                "CH" +
                body + luhnDigit(body);
     }},
    {"IMEI", [](Random& r) { return "imei=" + imei(r); }},
    {"ICCID", [](Random& r) { return "ICCID " + iccid(r); }},
    {"boleto lines", [](Random& r) { return "linha " + boletoLine(r); }},
    {"boleto lines, digits only", [](Random& r) { return r.digits(47) + " " + r.digits(44); }},
    {"decimals",
     [](Random& r) {
         return "valor=" + r.digits(14) + "." + r.digits(2) + " taxa=0." + r.digits(16) +
                " lat=-23." + r.digits(15);
     }},
    {"hex hashes",
     [](Random& r) {
         // Long hex strings hold runs of digits by chance, with letters glued on both sides.
         return "sha256=" + r.hex(64) + " md5=" + r.hex(32, "0123456789ABCDEF") +
                " id=" + r.hex(40);
     }},
};

TEST(CardCorpus, LeavesTheDesksNumbersWhole) {
    Random random;
    // Fewer in UTF-16LE: the same rules, read through a narrow copy.
    constexpr size_t perFamily = 2000;
    constexpr size_t perFamilyWide = 600;
    for (const auto& family : lookAlikes) {
        std::vector<Item> items(perFamily);
        for (Item& item : items) item.text = family.make(random);
        for (size_t width : {size_t{1}, size_t{2}}) {
            // The narrow pass must come first, since this drops all but the first 600 items for
            // good.
            if (width == 2) items.resize(perFamilyWide);
            std::vector<size_t> offsets(items.size());
            const std::string masked = maskLines(items, offsets.data(), width);
            Tally tally;
            for (size_t i = 0; i < items.size(); ++i) {
                const std::string& text = items[i].text;
                ++tally.items;
                const std::string in = width == 2 ? utf16(text) : text;
                // The item's bytes must be the same to the last one; a single masked digit counts
                // as a change.
                if (masked.compare(offsets[i], in.size(), in) != 0) ++tally.missed;
            }
            const std::string label = std::string(family.name) + (width == 2 ? " (UTF-16)" : "");
            reportRate(label.c_str(), tally);
            // The 0.5% limit in whole numbers: at most 10 of 2000 items, or 3 of 600.
            EXPECT_LE(tally.missed * 200, tally.items) << label;
        }
    }
}

}  // namespace
