/*
 * Tests the HTML of the report page, the writing of page files and the report command that uses
 * both. The page tests build a summary in memory and search the returned string for pieces of
 * markup. The file and command tests work in the folder of a TestMachine and check what is on the
 * disk as well as the result, so that a stray file makes them fail.
 */
#include "reader/report_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "reader/commands.h"
#include "reader/page_file.h"
#include "tests/support/test_machine.h"
#include "tests/support/zip_builder.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testsupport::TestMachine;
using testsupport::zipOf;

// A summary whose every text came from a hostile bundle.
BundleSummary hostileSummary() {
    BundleSummary summary;
    summary.bundleName = "<b>loja.zip";
    summary.status = 1;
    summary.verdict = "Pacote com problemas (1 falha(s), 0 aviso(s))";
    // Windows-1252 bytes, as the page code expects of a summary's texts.
    summary.flags.push_back({FlagWeight::fail, "verifica\xE7\xE3o", "<script>alert(1)</script>"});
    summary.hasManifest = true;
    summary.run.computer = "\"PDV\" & 'caixa'";
    summary.run.period = "14/11/2016 - 16/11/2016";
    // 17119 to 17121 are the three days of the period written above, both ends included, which is
    // why the lists by day below are resized to 3.
    summary.period = ReaderPeriod{true, 17119, 17121};
    summary.transactions.perDay.resize(3);
    summary.contents.omitted = 1;
    summary.contents.omissions.push_back(
        {"bloqueado", 1, {"C:\\Log\\<img src=x onerror=alert(1)>.log"}});
    summary.contents.maskedNumbers = 4;
    // Two exceptions with 2 and 1 numbers, from which the page must make a total of 3; the second
    // name carries markup because exception names are printed too.
    summary.contents.kept = {{"chave_de_acesso", 2}, {"<u>cnpj", 1}};
    ComponentLogs logs;
    logs.kind = "servidor";
    logs.package = "<i>pacote";
    logs.perDay.resize(3);
    summary.logs.push_back(logs);
    return summary;
}

TEST(ReportPage, EveryTextFromTheBundleStaysText) {
    const std::string page = reportPageHtml(hostileSummary());
    // Just the opening of each tag is looked for: escaping changes the bracket, while the words
    // after it rightly stay on the page.
    EXPECT_THAT(page, Not(HasSubstr("<script")));
    EXPECT_THAT(page, Not(HasSubstr("<img")));
    EXPECT_THAT(page, Not(HasSubstr("<b>loja")));
    EXPECT_THAT(page, Not(HasSubstr("<i>pacote")));
    EXPECT_THAT(page, Not(HasSubstr("<u>cnpj")));
    EXPECT_THAT(page, HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_THAT(page, HasSubstr("&quot;PDV&quot; &amp; &#39;caixa&#39;"));
    // Windows-1252 becomes UTF-8, as the page declares.
    EXPECT_THAT(page, HasSubstr("<meta charset=\"utf-8\">"));
    EXPECT_THAT(page, HasSubstr("verifica\xC3\xA7\xC3\xA3o"));
    // In UTF-8 the byte after "verifica" is \xC3, so a \xE7 there would be a letter left
    // unconverted.
    EXPECT_THAT(page, Not(HasSubstr("verifica\xE7")));
}

TEST(ReportPage, NothingOnThePageReachesOutside) {
    const std::string page = reportPageHtml(hostileSummary());
    EXPECT_THAT(page,
                HasSubstr("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                          "'none'; style-src 'unsafe-inline'; img-src data:\">"));
    // The search covers the whole page, styles and drawings included. Even a namespace address on
    // an svg element would fail here, though it fetches nothing.
    for (const char* outside : {"http:", "https:", "//", "url(", "@import", "<script", "<link"})
        EXPECT_THAT(page, Not(HasSubstr(outside))) << outside;
    EXPECT_THAT(page, HasSubstr("<p id=\"caixa-veredito\" class=\"falha\"><span "
                                "id=\"veredito\">Pacote com problemas"));
    EXPECT_THAT(page, HasSubstr("<span id=\"deixados\">1</span>"));
    EXPECT_THAT(page, HasSubstr("<span id=\"mascarados\">4</span>"));
    // The numbers kept whole, and by which exception.
    EXPECT_THAT(page, HasSubstr("<span id=\"mantidos\">3</span>"));
    EXPECT_THAT(page, HasSubstr("<th>Mantidos: chave_de_acesso</th><td>2</td>"));
    EXPECT_THAT(page, HasSubstr("<svg class=\"grafico\""));
}

TEST(ReportPage, TheShopThenTheVerdictColouredByTheWorstFlagComeFirst) {
    BundleSummary summary = hostileSummary();
    summary.run.computer = "PDV-3";
    summary.run.end = "16/11/2016 18:02:00";
    // The Tubrix has a number too, yet the heading expected below names only the server and the
    // client.
    summary.run.components = {{"servidor", "log_ZVSERV_12", "C:\\Zelvo\\Servidor", "12"},
                              {"cliente", "log_ZVCli_777", "C:\\Zelvo\\Cliente", "777"},
                              {"Tubrix", "log_ZVSERV_12", "C:\\Welmar\\Tubrix", "12"}};
    const std::string page = reportPageHtml(summary);
    EXPECT_THAT(page, HasSubstr("<h1 id=\"nome-loja\">Computador PDV-3, servidor 12, cliente "
                                "777</h1>"));
    EXPECT_THAT(page, HasSubstr("<span id=\"periodo\">14/11/2016 - 16/11/2016 (3 dia(s))</span>"));
    // Each piece must be found further on than the one before. The search starts from the top
    // every time and takes the first match, so the pieces are spelled as markup, which the style
    // sheet ahead of them does not contain.
    size_t before = 0;
    for (const char* next : {"id=\"nome-loja\"", "id=\"periodo\"",
                             "id=\"empacotado\">16/11/2016 "
                             "18:02:00<",
                             "id=\"caixa-veredito\"", "<table class=\"alertas\">",
                             "<td class=\"peso\">FALHA</td>", "<svg"}) {
        const size_t at = page.find(next);
        ASSERT_NE(at, std::string::npos) << next;
        EXPECT_GT(at, before) << next;
        before = at;
    }

    struct Case {
        std::vector<FlagWeight> flags;  // worst first, as the summary lists them
        const char* colour;
    };
    // No flag gives the green class; otherwise the first flag decides and the ones after it do not
    // matter.
    for (const Case& c : {Case{{}, "inteiro"}, Case{{FlagWeight::flag}, "alerta"},
                          Case{{FlagWeight::warn, FlagWeight::flag}, "aviso"},
                          Case{{FlagWeight::fail, FlagWeight::warn}, "falha"}}) {
        summary.flags.clear();
        for (FlagWeight weight : c.flags) summary.flags.push_back({weight, "logs", "x"});
        EXPECT_THAT(reportPageHtml(summary),
                    HasSubstr(std::string("<p id=\"caixa-veredito\" class=\"") + c.colour + "\">"))
            << c.colour;
    }
}

TEST(PageFile, AnExistingFileIsReplacedOnlyWhenAsked) {
    TestMachine machine;
    const std::string page = machine.path("pacote.html");
    machine.writeFile(page, "do analista");
    // Without replace the result is exists and the old content must be untouched, which the next
    // line checks.
    EXPECT_EQ(writePageFile(page.c_str(), "novo", ReplaceExisting::no), PageWriting::exists);
    EXPECT_EQ(machine.readFile(page), "do analista");
    EXPECT_EQ(writePageFile(page.c_str(), "novo", ReplaceExisting::yes), PageWriting::written);
    EXPECT_EQ(machine.readFile(page), "novo");
    const std::string fresh = machine.path("novo.html");
    EXPECT_EQ(writePageFile(fresh.c_str(), "p", ReplaceExisting::no), PageWriting::written);
    EXPECT_EQ(machine.readFile(fresh), "p");
    // Where nothing can be written, nothing is left; a folder is never replaced.
    const std::string nowhere = machine.path("falta\\p.html");
    // The folder falta was never made, so there is nowhere to create the file, even with replace.
    EXPECT_EQ(writePageFile(nowhere.c_str(), "p", ReplaceExisting::yes), PageWriting::failed);
    machine.makeFolder(machine.path("pasta.html"));
    EXPECT_EQ(writePageFile(machine.path("pasta.html").c_str(), "p", ReplaceExisting::yes),
              PageWriting::failed);
    // pacote.html, novo.html and the folder pasta.html: a fourth entry would be something left by
    // a failed write.
    EXPECT_EQ(machine.snapshot(machine.root()).size(), 3u);
}

TEST(PageFile, TheDefaultPageLiesBesideTheBundle) {
    char page[platform::pathCapacity];
    struct Case {
        const char* bundle;
        const char* page;
    };
    // Only a final ".zip" is dropped, in either case of letters. The dot of the folder mesa.v2 is
    // not taken for an ending, and ".7z" stays, giving loja.7z.html.
    for (const Case& c : {Case{"C:\\mesa\\loja.zip", "C:\\mesa\\loja.html"},
                          Case{"C:\\mesa\\loja.ZIP", "C:\\mesa\\loja.html"},
                          Case{"C:\\mesa.v2\\loja", "C:\\mesa.v2\\loja.html"},
                          Case{"C:\\mesa\\loja.7z", "C:\\mesa\\loja.7z.html"}}) {
        ASSERT_TRUE(defaultPagePath(c.bundle, page, sizeof page)) << c.bundle;
        EXPECT_STREQ(page, c.page);
    }
    // The page's path would take 3 + 255 + 5 = 263 characters and a terminator, which must be
    // refused and not cut short.
    EXPECT_FALSE(
        defaultPagePath(("C:\\" + std::string(255, 'a') + ".zip").c_str(), page, sizeof page));
}

TEST(ReportCommand, BadInputWritesNothing) {
    TestMachine machine;
    const std::string bundle = machine.path("pacote.zip");
    // A readable zip with a single log and no manifest, so the first command fails for the
    // existing page and not for its input.
    machine.writeFile(bundle, zipOf({{"log_ZVSERV_12/Log/a_161118.log", "linha\r\n"}}));
    const std::string page = machine.path("pacote.html");
    machine.writeFile(page, "do analista");
    // No page path is given, so the default beside the bundle applies, and that file already
    // exists.
    EXPECT_EQ(reportBundleCommand(bundle.c_str(), nullptr, ReplaceExisting::no), 1);
    EXPECT_EQ(machine.readFile(page), "do analista");
    machine.writeFile(machine.path("texto.zip"), "nao e zip");
    EXPECT_EQ(reportBundleCommand(machine.path("texto.zip").c_str(), nullptr, ReplaceExisting::no),
              2);
    EXPECT_FALSE(machine.exists(machine.path("texto.html")));
    // A file that is not there counts as unreadable, status 2, like one that is no zip.
    EXPECT_EQ(summarizeBundleCommand(machine.path("falta.zip").c_str()), 2);
    // A bundle without a manifest still gets its page, which says so.
    // (Its status is the verification's.)
    EXPECT_NE(reportBundleCommand(bundle.c_str(), nullptr, ReplaceExisting::yes), 2);
    EXPECT_THAT(machine.readFile(page), HasSubstr("sem manifesto"));
    // pacote.zip, pacote.html and texto.zip, so the commands that failed added no file.
    EXPECT_EQ(machine.snapshot(machine.root()).size(), 3u);
}

}  // namespace
