/*
 * Checks the manifest table in both directions: whole texts go through the row reader, and single
 * columns go through the parsers for numbers, dates, checksums and masking details. The two
 * helpers build a text from rows and hand its bytes to the reader. A text without the exact header
 * line is refused outright, while a bad row under a good header becomes one problem and leaves its
 * neighbours readable. Result objects are reused between calls, so values left from an earlier
 * parse would show up as failures.
 */
#include "common/manifest_records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string manifest(const std::string& rows) {
    return std::string(manifestHeader) + "\r\n" + rows;
}

// Passes the length explicitly, so a NUL inside the text reaches the reader instead of ending it.
bool read(const std::string& text, ManifestReading* reading) {
    return readManifestText(text.data(), text.size(), reading);
}

TEST(ManifestRecords, RowsReadBackAsTheyWereWritten) {
    ManifestReading reading;
    ASSERT_TRUE(read(manifest("execucao\tversao do kit\t\t\t\t1.0.0\t\r\n"
                              "arquivo\tlog_ZVSERV_12/Log/a.log\t1234\t17/11/2016 08:00:00\t"
                              "C:\\Zelvo\\a.log\tcrc32=0A1B2C3D\t\r\n"
                              "rede\t3\t\t\t\tCIELO\t\r\n"
                              "omitido\tC:\\x\\b.log\t\t\t\tacesso negado\t5\r\n"),
                     &reading));
    ASSERT_EQ(reading.records.size(), 4u);
    EXPECT_TRUE(reading.problems.empty());
    const ManifestRecord& file = reading.records[1];
    EXPECT_EQ(file.kind, ManifestKind::file);
    EXPECT_EQ(file.entry, "log_ZVSERV_12/Log/a.log");
    EXPECT_EQ(file.line, 3u);
    uint32_t crc = 0;
    EXPECT_TRUE(manifestCrcOf(file.detail, &crc));
    EXPECT_EQ(crc, 0x0A1B2C3Du);
    EXPECT_EQ(manifestCrcDetail(crc), file.detail);
    EXPECT_EQ(reading.records[2].kind, ManifestKind::network);
    EXPECT_EQ(reading.records[3].error, "5");
    // Every kind's name reads back as that kind.
    for (ManifestKind kind : {ManifestKind::run, ManifestKind::earlierSetAside,
                              ManifestKind::archiverReport, ManifestKind::setting}) {
        // Starts from a kind that is not in the list, so a lookup that returned true without
        // setting the result would fail the comparison.
        ManifestKind back = ManifestKind::file;
        EXPECT_TRUE(manifestKindOf(manifestKindName(kind), &back));
        EXPECT_EQ(back, kind);
    }
}

TEST(ManifestRecords, WhatIsNoManifestAndRowsThatDoNotRead) {
    ManifestReading reading;
    EXPECT_FALSE(read("", &reading));
    EXPECT_FALSE(read("tipo\tentrada\r\n", &reading));
    EXPECT_FALSE(read(std::string(manifestHeader) + "\n", &reading));  // LF alone
    struct Case {
        const char* row;
        const char* why;
    } cases[] = {
        {"arquivo\ta\t1\r\n", "numero de colunas diferente de 7"},
        {"arquivo\ta\t1\t\t\t\t\t\r\n", "numero de colunas diferente de 7"},
        {"desconhecido\ta\t\t\t\t\t\r\n", "tipo de registro desconhecido"},
        {"arquivo\ta\x81\t\t\t\t\t\r\n", "caractere fora do Windows-1252"},
        {"arquivo\ta\t\t\t\t\t\n", "fim de linha que nao e CR LF"},
    };
    // Each bad row is followed by a good one, and exactly one problem and one record are expected
    // each time. As reading is reused, a reader that added to the old vectors would give two
    // problems on the second round.
    for (const Case& each : cases) {
        const std::string row = each.row;
        ASSERT_TRUE(read(manifest(row + "rede\t1\t\t\t\tX\t\r\n"), &reading)) << each.row;
        ASSERT_EQ(reading.problems.size(), 1u) << each.row;
        EXPECT_EQ(reading.problems[0].why, each.why) << each.row;
        EXPECT_EQ(reading.problems[0].line, 2u);
        // The row after a bad one still reads.
        ASSERT_EQ(reading.records.size(), 1u) << each.row;
        EXPECT_EQ(reading.records[0].kind, ManifestKind::network);
    }
    // The last row has its six TABs and so all seven columns; the missing CR LF is its only fault.
    ASSERT_TRUE(read(manifest("rede\t1\t\t\t\tX\t\r\narquivo\ta\t\t\t\t\t"), &reading));
    ASSERT_EQ(reading.problems.size(), 1u);
    EXPECT_EQ(reading.problems[0].why, "ultima linha sem fim de linha");
    EXPECT_EQ(reading.problems[0].line, 3u);
    // A NUL inside a row is no character of the table either.
    ASSERT_TRUE(read(manifest(std::string("arquivo\ta\0b\t\t\t\t\t\r\n", 18)), &reading));
    // The length of 18 given to std::string above counts the NUL and the final CR LF. Without it
    // the literal would end at "arquivo\ta" and the row would fail for another reason.
    ASSERT_EQ(reading.problems.size(), 1u);
    EXPECT_EQ(reading.problems[0].why, "caractere fora do Windows-1252");
    // Accented letters are Windows-1252 and read.
    ASSERT_TRUE(read(manifest("execucao\tcomputador\t\t\t\tJO\xC3O\t\r\n"), &reading));
    EXPECT_TRUE(reading.problems.empty());
}

TEST(ManifestRecords, NumbersDatesAndCrcs) {
    uint64_t number = 0;
    EXPECT_TRUE(manifestNumberOf("18446744073709551615", &number));
    EXPECT_EQ(number, UINT64_MAX);
    // The second value is 2^64, one more than fits, and must be refused rather than wrap to 0.
    // Signs, inner spaces, hexadecimal prefixes and trailing letters are refused too.
    for (const char* bad : {"", "18446744073709551616", "-1", "1 2", "0x10", "12a"})
        EXPECT_FALSE(manifestNumberOf(bad, &number)) << bad;

    ManifestDate date;
    // 2016 is a leap year, so 29 February exists; 23 * 3600 + 59 * 60 + 59 gives 86399.
    ASSERT_TRUE(manifestDateOf("29/02/2016 23:59:59", &date));
    EXPECT_EQ(date.day, 29);
    EXPECT_EQ(date.year, 2016);
    EXPECT_EQ(date.secondOfDay, 86399);
    // The same date still holds 86399 from the call before, so a date alone has to set secondOfDay
    // back to -1.
    ASSERT_TRUE(manifestDateOf("01/12/2016", &date));
    EXPECT_EQ(date.secondOfDay, -1);
    for (const char* bad : {"29/02/2015", "31/04/2016", "00/01/2016", "01/13/2016",
                            "01/01/2016 24:00:00", "1/1/2016", "01-01-2016", ""})
        EXPECT_FALSE(manifestDateOf(bad, &date)) << bad;

    uint32_t crc = 0;
    // Lowercase digits are accepted here although manifestCrcDetail writes uppercase; the "crc32="
    // prefix must match in case, as the last bad value below shows.
    EXPECT_TRUE(manifestCrcOf("crc32=ffffffff", &crc));
    EXPECT_EQ(crc, 0xFFFFFFFFu);
    for (const char* bad :
         {"", "crc32=", "crc32=1234567", "crc32=123456789", "crc32=1234567G", "CRC32=12345678"})
        EXPECT_FALSE(manifestCrcOf(bad, &crc)) << bad;
}

// A "mascarado" detail read back as written, kept numbers and all; an older
// kit's row has no kept part.
TEST(ManifestRecords, MaskedDetailsReadBack) {
    CardMaskCounts counts{3, 1};
    // Only exceptions with a count appear in the detail, access key before cnpj, and the parsed
    // vector keeps that order.
    counts.keptBy(CardKept::accessKey) = 2;
    counts.keptBy(CardKept::cnpj) = 5;
    const std::string detail = manifestMaskedDetail(counts, "historico");
    EXPECT_EQ(detail,
              "3 numero(s) de cartao e 1 trilha(s) mascarados modo=historico "
              "mantidos chave_de_acesso=2 cnpj=5");
    ManifestMasked masked;
    ASSERT_TRUE(manifestMaskedOf(detail, &masked));
    EXPECT_EQ(masked.numbers, 3u);
    EXPECT_EQ(masked.tracks, 1u);
    EXPECT_EQ(masked.way, "historico");
    ASSERT_EQ(masked.kept.size(), 2u);
    EXPECT_EQ(masked.kept[0].name, "chave_de_acesso");
    EXPECT_EQ(masked.kept[0].count, 2u);
    EXPECT_EQ(masked.kept[1].name, "cnpj");
    EXPECT_EQ(masked.kept[1].count, 5u);

    // masked still holds two kept entries from the detail above, so a row without that part must
    // empty the vector.
    ASSERT_TRUE(
        manifestMaskedOf("2 numero(s) de cartao e 0 trilha(s) mascarados modo=texto", &masked));
    EXPECT_EQ(masked.numbers, 2u);
    EXPECT_TRUE(masked.kept.empty());
    // The bad details break one piece each: no way, a count that is no number, altered wording,
    // "mantidos" with nothing after it, a kept count without "mantidos", an empty name, and a name
    // without a count.
    for (const char* bad :
         {"", "2 numero(s) de cartao e 0 trilha(s) mascarados",
          "x numero(s) de cartao e 0 trilha(s) mascarados modo=texto",
          "2 numeros de cartao e 0 trilha(s) mascarados modo=texto",
          "2 numero(s) de cartao e 0 trilha(s) mascarados modo=texto mantidos",
          "2 numero(s) de cartao e 0 trilha(s) mascarados modo=texto cnpj=1",
          "2 numero(s) de cartao e 0 trilha(s) mascarados modo=texto mantidos =1",
          "2 numero(s) de cartao e 0 trilha(s) mascarados modo=texto mantidos cnpj"})
        EXPECT_FALSE(manifestMaskedOf(bad, &masked)) << bad;
}

}  // namespace
