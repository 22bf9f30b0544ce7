/*
 * Runs the checks on an opened bundle and gathers their outcomes as CheckLines in one
 * Verification. verifyBundle takes the hash first, then the zip format, the entries and the
 * manifest; the format's findings feed the entry checks, and the entry checks feed the manifest's,
 * so that order is fixed. Only when all lines are in are their texts made showable, sorted by
 * severity and reduced to a status. verifyBundleCommand wraps this for the console: it opens the
 * bundle, makes the work folder, verifies and prints.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "common/masking_rules.h"
#include "platform/platform.h"
#include "reader/bundle.h"
#include "reader/commands.h"
#include "reader/entry_check.h"
#include "reader/manifest_checks.h"
#include "reader/reader_status.h"
#include "reader/shown_text.h"
#include "reader/verification.h"

namespace {

// What the technician read out, without blanks and in lowercase.
std::string spokenHash(const char* text) {
    std::string hash;
    // The casts matter: isspace and tolower are undefined for negative values, which a plain char
    // above 127 can be.
    for (const char* c = text; *c; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c)))
            hash += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return hash;
}

void checkHash(const Bundle& bundle, const char* expected, Verification* verification) {
    char text[platform::sha256TextSize];
    // A hash that cannot be computed is a failure even when none was given to compare. sha256 then
    // stays empty, and printVerification leaves its line out.
    if (!platform::fileSha256(bundle.path.c_str(), text)) {
        verification->lines.push_back(
            {CheckResult::fail, "n\xE3o foi poss\xEDvel calcular o SHA-256 do pacote (erro " +
                                    std::to_string(platform::lastError()) + ")"});
        return;
    }
    verification->sha256 = text;
    // With nothing to compare, the hash is kept for display and no check line is added.
    if (!expected) return;
    const std::string given = spokenHash(expected);
    // The form is tested before the value, so a digit lost in dictation is reported as a malformed
    // hash and not as a bundle that differs. Blanks are already gone: "AB 12" counts as four
    // digits.
    if (given.size() != 64 || given.find_first_not_of("0123456789abcdef") != std::string::npos)
        verification->lines.push_back(
            {CheckResult::fail, "o SHA-256 informado n\xE3o tem 64 d\xEDgitos hexadecimais"});
    else if (given != verification->sha256)
        verification->lines.push_back(
            {CheckResult::fail,
             "o SHA-256 do pacote n\xE3o confere com o informado (" + given + ")"});
    else
        verification->lines.push_back({CheckResult::pass, "o SHA-256 confere com o informado"});
}

const char* dataProblem(ZipDataError error) {
    switch (error) {
        case ZipDataError::damaged:
            return "dados danificados: n\xE3o conferem com o tamanho e o CRC-32 do pacote";
        case ZipDataError::encrypted:
            return "entrada cifrada, que o leitor n\xE3o l\xEA";
        case ZipDataError::unknownMethod:
            return "m\xE9todo de compress\xE3o desconhecido";
        case ZipDataError::tooLong:
            return "os dados descompactados passam do tamanho declarado";
        case ZipDataError::unreadable:
        case ZipDataError::none:
            // entryLines asks only about errors other than none; none is listed so that the switch
            // names every value it handles.
            break;
    }
    return "n\xE3o p\xF4"
           "de ser lida";
}

// What a card number's failure adds when the bundle's kit applied older
// rules: the desk then knows the rules changed, not that its packer failed.
std::string olderRulesClause(const Bundle& bundle) {
    // An empty result means the line gets no addition. The text starts with "; " because it is
    // appended to a finished sentence.
    if (!bundle.hasManifest) return "";
    const ManifestKit kit = kitOfManifest(bundle.manifest);
    if (kit.rules != MaskingRulesAge::older) return "";
    return "; pacote " + olderRulesNote(kit) + ": este leitor aplica as do kit " +
           kitVersionText(maskingRulesVersion);
}

// The lines of one entry's own checks; false when any failed. olderRules is
// olderRulesClause's, for a card number's line.
bool entryLines(const std::string& name, const ZipStoredEntry& entry, const EntryCheck& check,
                const std::string& olderRules, Verification* verification) {
    // Success is judged by whether the list grew. That works because only failures are added in
    // this function; a warning added here would make the entry count as failed.
    const size_t before = verification->lines.size();
    auto fail = [&](const std::string& text) {
        verification->lines.push_back({CheckResult::fail, name + ": " + text});
    };
    if (!isSafeEntryName(name))
        fail("nome que sairia da pasta ao descompactar (caminho absoluto, unidade ou ..)");
    // The format's own lines said why.
    if (check.claim == EntryClaim::refused) return false;
    if (check.claim == EntryClaim::beyondLimit)
        fail("declara " + std::to_string(entry.size) +
             " bytes, mais do que o leitor aceita; n\xE3o foi descompactada");
    // Deflate expands at most about 1032 to 1, so 100 compressed bytes cannot give 200000: such a
    // size is reported without inflating anything.
    if (check.claim == EntryClaim::beyondDeflate)
        fail("declara " + std::to_string(entry.size) + " bytes em " +
             std::to_string(entry.compressedSize) +
             " comprimidos, o que o deflate n\xE3o produz; n\xE3o foi descompactada");
    // The data error is looked at only for an entry that was read; one refused for its declared
    // size already has its own line.
    if (check.read && check.data != ZipDataError::none) fail(dataProblem(check.data));
    // Numbers and tracks are added together across entries, but each entry gets a single line: 2
    // numbers and 1 track add 3 here. The line gives the first position and the counts, never the
    // digits.
    verification->cardNumbers += check.cards.numbers + check.cards.tracks;
    if (check.cards.numbers + check.cards.tracks > 0)
        fail("n\xFAmero de cart\xE3o em claro a partir da posi\xE7\xE3o " +
             std::to_string(check.firstCard) + " (" + std::to_string(check.cards.numbers) +
             " n\xFAmero(s) e " + std::to_string(check.cards.tracks) + " trilha(s))" + olderRules);
    return verification->lines.size() == before;
}

// What the OK line says was read, beside the entries' data.
std::string alsoRead(const FormatFindings& findings) {
    std::string text;
    // The OK line may claim clean names and comments only if none held a card number. Such a
    // finding does not fail an entry, so the OK line can still appear without this clause.
    if (findings.textsWithCards == 0)
        text = "; nem os nomes, os coment\xE1rios e o coment\xE1rio do zip";
    if (findings.nestedArchives > 0)
        text += "; " + std::to_string(findings.nestedArchives) +
                " arquivo(s) compactado(s) dentro do pacote (.zip, .gz e outros) lido(s) como "
                "est\xE3o, sem abrir";
    return text;
}

void checkEntryLines(const Bundle& bundle, const std::vector<EntryCheck>& checks,
                     const FormatFindings& findings, Verification* verification) {
    uint64_t whole = 0;
    // Texts with cards count towards the total here, beside what entryLines adds for each entry's
    // data.
    verification->cardNumbers += findings.textsWithCards;
    const std::string olderRules = olderRulesClause(bundle);
    // names, entries and checks are parallel: one index must mean the same entry in all three.
    for (size_t at = 0; at < checks.size(); ++at)
        if (entryLines(bundle.names[at], bundle.entries[at], checks[at], olderRules, verification))
            ++whole;
    // The line speaks for all entries, so one failed entry withholds it. With no entries 0 equals
    // 0, and it reports 0 read.
    if (whole == checks.size())
        verification->lines.push_back(
            {CheckResult::pass, "entradas lidas: " + std::to_string(whole) +
                                    ", todas conferem com o seu CRC-32 e nenhuma tem "
                                    "n\xFAmero de cart\xE3o em claro pelas regras do kit " +
                                    kitVersionText(maskingRulesVersion) +
                                    " (tamb\xE9m com separadores, em hexadecimal e em UTF-16)" +
                                    alsoRead(findings)});
}

}  // namespace

const char* checkResultLabel(CheckResult result) {
    switch (result) {
        case CheckResult::fail:
            return "FALHA";
        case CheckResult::warn:
            return "AVISO";
        case CheckResult::pass:
            break;
    }
    return "OK";
}

Verification verifyBundle(const Bundle& bundle, ReaderWorkFolder& work,
                          const char* expectedSha256) {
    Verification verification;
    checkHash(bundle, expectedSha256, &verification);
    FormatFindings findings = checkZipFormat(bundle);
    verification.lines.insert(verification.lines.end(), findings.lines.begin(),
                              findings.lines.end());
    // Besides its results, this fills histories with the files written to the work folder, which
    // countTransactions can read later without inflating them again.
    const std::vector<EntryCheck> checks =
        checkEntries(bundle, findings.data, work, &verification.histories);
    checkEntryLines(bundle, checks, findings, &verification);
    checkManifest(bundle, checks, &verification);
    // Names come from the bundle: no control character reaches a console or a page.
    for (CheckLine& line : verification.lines) line.text = shownText(line.text);
    // CheckResult is declared fail, warn, pass, so ascending order puts failures first; reordering
    // the enum would change the verdict below. The stable sort keeps the checks' own order within
    // each result: pass, warn, fail, pass becomes fail, warn, pass, pass.
    std::stable_sort(verification.lines.begin(), verification.lines.end(),
                     [](const CheckLine& a, const CheckLine& b) { return a.result < b.result; });
    // Relies on the sort: if the first line is no failure, none is. Warnings alone leave the
    // status whole.
    const bool failed =
        !verification.lines.empty() && verification.lines.front().result == CheckResult::fail;
    verification.status = failed ? readerStatusFailed : readerStatusWhole;
    return verification;
}

void printVerification(const Verification& verification) {
    std::string text;
    if (!verification.sha256.empty()) text += "SHA-256: " + verification.sha256 + "\n";
    for (const CheckLine& line : verification.lines)
        text += std::string(checkResultLabel(line.result)) + ": " + line.text + "\n";
    // The whole report is built first and written in one call.
    platform::consoleWrite(text.c_str());
}

int verifyBundleCommand(const char* bundlePath, const char* expectedSha256) {
    Bundle bundle;
    const int opened = openBundleForCommand(bundlePath, &bundle);
    // The status from opening is passed on unchanged, so the caller sees why the bundle did not
    // open.
    if (opened != readerStatusWhole) return opened;
    ReaderWorkFolder work;
    // The folder must exist before verifyBundle, which writes the history files into it.
    if (!work.makeOrSay()) return readerStatusFailed;
    const Verification verification = verifyBundle(bundle, work, expectedSha256);
    // A verification cut short says nothing about the bundle.
    if (platform::stopRequested()) return readerStatusFailed;
    printVerification(verification);
    return verification.status;
}
