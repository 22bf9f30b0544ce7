// ZVLeitor: the support desk's reader of the bundles ZVZipLog makes.
#include <cstring>

#include "common/paths.h"
#include "desk/catalogue_command.h"
#include "platform/platform.h"
#include "reader/commands.h"
#include "reader/reader_status.h"

namespace {

// The literals are split where an accented letter's escape is followed by a letter such as "e" or
// "d": those are hex digits too, and \x would take them into the escape.
const char* const usage =
    "Uso: ZVLeitor <comando> <pacote.zip> [op\xE7\xF5"
    "es]\n"
    "\n"
    "  verificar <pacote.zip> [--sha256 <hex>]\n"
    "      Confere se o pacote est\xE1 inteiro e sem n\xFAmeros de cart\xE3o em claro.\n"
    "  resumo <pacote.zip>\n"
    "      Mostra o que o pacote cont\xE9m, com os alertas primeiro.\n"
    "  relatorio <pacote.zip> [-o <pagina.html>] [--substituir]\n"
    "      Grava o resumo como uma p\xE1gina HTML que abre sem internet; sem -o, ao lado\n"
    "      do pacote (<pacote>.html). Um arquivo que j\xE1 existe s\xF3 \xE9 substitu\xED"
    "do com\n"
    "      --substituir.\n"
    "  catalogar <cat\xE1logo> <pacote.zip | pasta>...\n"
    "      Guarda cada pacote (de uma pasta, todos os seus *.zip) no cat\xE1logo da mesa,\n"
    "      um arquivo que \xE9 criado na primeira vez; um pacote j\xE1 guardado n\xE3o muda.\n"
    "  esquecer <cat\xE1logo> <sha256>\n"
    "      Tira do cat\xE1logo o pacote desse SHA-256.\n"
    "\n"
    "Os limites dos alertas (notas do BenchMark e outros) ficam em ZVLeitor.ini, ao\n"
    "lado do programa.\n"
    "\n"
    "Sa\xED"
    "da: 0 tudo certo; 1 algo n\xE3o confere ou n\xE3o p\xF4"
    "de ser feito (relatorio: a p\xE1gina\n"
    "n\xE3o p\xF4"
    "de ser gravada, ou foi gravada e o pacote tem problemas; uma entrada, mesmo\n"
    "o manifesto, comprimida por um m\xE9todo ou cifrada de um modo que o kit nunca\n"
    "usa; a execu\xE7\xE3o interrompida);\n"
    "2 o arquivo n\xE3o \xE9 um zip leg\xEDvel ou o seu manifesto n\xE3o p\xF4"
    "de ser lido.\n"
    "catalogar e esquecer: 0 tudo guardado; 1 algum pacote n\xE3o confere ou n\xE3o p\xF4"
    "de ser\n"
    "guardado (esquecer: o pacote n\xE3o estava no cat\xE1logo); 2 o cat\xE1logo n\xE3o "
    "pode ser usado.\n";

// The pointers are into argv and own nothing; null means the option was not given.
struct Arguments {
    const char* command = nullptr;
    const char* bundle = nullptr;
    const char* sha256 = nullptr;
    const char* page = nullptr;
    ReplaceExisting replace = ReplaceExisting::no;
};

bool is(const char* text, const char* word) {
    return std::strcmp(text, word) == 0;
}

// False when an option is unknown, lacks its value or does not belong to the command.
bool parse(int argc, char** argv, Arguments* arguments) {
    // Guards the reads of argv[1] and argv[2] below. The bundle has a fixed place, so options are
    // looked for from argv[3] on.
    if (argc < 3) return false;
    arguments->command = argv[1];
    arguments->bundle = argv[2];
    const bool verify = is(argv[1], "verificar"), report = is(argv[1], "relatorio");
    for (int i = 3; i < argc; ++i) {
        // A second --sha256, or one with no argument after it, fails this test and ends in the
        // refusal below; -o works the same way.
        if (verify && is(argv[i], "--sha256") && i + 1 < argc && !arguments->sha256) {
            arguments->sha256 = argv[++i];
        } else if (report && is(argv[i], "-o") && i + 1 < argc && !arguments->page) {
            arguments->page = argv[++i];
        } else if (report && is(argv[i], "--substituir")) {
            arguments->replace = ReplaceExisting::yes;
        } else {
            return false;
        }
    }
    // An unknown command is refused here. resumo takes no options, since whatever follows its
    // bundle has already been refused in the loop.
    return verify || report || is(argv[1], "resumo");
}

int run(const Arguments& arguments) {
    // page is filled only when -o was given, so it must not be read unless arguments.page is set.
    char bundle[pathCapacity];
    char page[pathCapacity];
    if (!platform::pathFromArgument(arguments.bundle, bundle, sizeof bundle) ||
        (arguments.page && !platform::pathFromArgument(arguments.page, page, sizeof page))) {
        platform::consoleWriteError("ZVLeitor: caminho longo demais.\n");
        return readerStatusUnreadable;
    }
    if (is(arguments.command, "verificar")) return verifyBundleCommand(bundle, arguments.sha256);
    if (is(arguments.command, "resumo")) return summarizeBundleCommand(bundle);
    // parse lets three commands through, so what is left here is relatorio. A null page tells the
    // command that no -o was given.
    return reportBundleCommand(bundle, arguments.page ? page : nullptr, arguments.replace);
}

bool isCatalogueCommand(const char* command) {
    return is(command, "catalogar") || is(command, "esquecer");
}

// catalogar and esquecer: a catalogue and their own arguments.
bool catalogueArgumentsFit(int argc, char** argv) {
    // catalogar needs a catalogue and at least one bundle or folder, hence 4 or more with the
    // program and command names; esquecer takes exactly a catalogue and a SHA-256.
    return is(argv[1], "catalogar") ? argc >= 4 : argc == 4;
}

int runCatalogueCommand(int argc, char** argv) {
    // For "catalogar mesa a.zip b.zip" argc is 5, so the command receives 2 paths, beginning at
    // argv[3].
    if (is(argv[1], "catalogar")) return catalogueBundlesCommand(argv[2], argv + 3, argc - 3);
    return forgetBundleCommand(argv[2], argv[3]);
}

// A stop asked for ends the command as failed; its work folder is gone by then.
int statusAtEnd(int status) {
    // A stop request outweighs the command's own status, even one of success.
    if (!platform::stopRequested()) return status;
    platform::consoleWriteError("ZVLeitor: interrompido; a pasta de trabalho foi removida.\n");
    return readerStatusFailed;
}

}  // namespace

int main(int argc, char** argv) {
    platform::prepareProcess();
    // Help that was asked for goes to the normal output with the status of success; the same text
    // after wrong arguments goes to the error output with a failing status.
    if (argc == 1 || (argc == 2 && is(argv[1], "--ajuda"))) {
        platform::consoleWrite(usage);
        return readerStatusWhole;
    }
    const bool catalogue = isCatalogueCommand(argv[1]);
    Arguments arguments;
    // Catalogue commands bypass parse, so arguments keeps its defaults for them and run must not
    // be called.
    if (catalogue ? !catalogueArgumentsFit(argc, argv) : !parse(argc, argv, &arguments)) {
        platform::consoleWriteError(usage);
        return readerStatusUnreadable;
    }
    // Ctrl+C, a closed console or a signal stops the work; the work folder
    // goes as the command returns.
    platform::watchForStop();
    // The command runs to its end before statusAtEnd is entered, so a stop that came during the
    // work is seen there.
    return statusAtEnd(catalogue ? runCatalogueCommand(argc, argv) : run(arguments));
}
