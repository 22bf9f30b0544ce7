/*
 * Runs the commands that show what a catalogue holds: frota, redes, loja and comparar.
 * runViewCommand parses the arguments into a ViewArguments and passes it to the command's
 * function, which opens the catalogue where one is used, reads rows, builds a view from them and
 * prints it as console text or tab-separated text, or writes a page. Failures after parsing are
 * told on the error output and returned as a reader status; -1 is kept for arguments that do not
 * fit, with nothing printed here.
 */
#include "desk/view_commands.h"

#include <cstring>
#include <memory>
#include <string>

#include "common/paths.h"
#include "desk/catalogue_location.h"
#include "desk/compared_bundle.h"
#include "desk/comparison_text.h"
#include "desk/fleet_page.h"
#include "desk/fleet_text.h"
#include "desk/network_text.h"
#include "desk/shop_text.h"
#include "desk/view_rows.h"
#include "platform/platform.h"
#include "reader/page_file.h"
#include "reader/reader_status.h"
#include "reader/shown_text.h"
#include "reader/work_folder.h"

namespace {

void sayError(const std::string& text) {
    platform::consoleWriteError(("ZVLeitor: " + text + "\n").c_str());
}

bool is(const char* text, const char* word) {
    return std::strcmp(text, word) == 0;
}

enum class ViewFormat { console, tsv };

// Nulls and the zero in days mean "not given", which is also how parseOption notices an option
// given twice. The pointers are the caller's argument texts and are not copied.
struct ViewArguments {
    const char* catalogue = nullptr;
    int64_t days = 0;  // 0: the view's own
    ViewFormat format = ViewFormat::console;
    const char* page = nullptr;
    ReplaceExisting replace = ReplaceExisting::no;
    const char* positional[2] = {nullptr, nullptr};
    int positionals = 0;
};

// "--dias": a whole number of days from 1 to the longest period the reader counts.
bool daysOf(const char* text, int64_t* days) {
    int64_t value = 0;
    for (const char* c = text; *c; ++c) {
        // The size is tested before the next digit is added, so value stays within ten times the
        // limit plus 9 and a long run of digits cannot overflow.
        if (*c < '0' || *c > '9' || value > readerPeriodMostDays) return false;
        value = value * 10 + (*c - '0');
    }
    // Catches an empty text and "0", which both leave value at 0, and a last digit that passed the
    // limit. Leading zeros are accepted: "007" is 7.
    if (value < 1 || value > readerPeriodMostDays) return false;
    *days = value;
    return true;
}

// The options each view takes; false for any other.
bool parseOption(const char* command, const char* const* arguments, int count, int* at,
                 ViewArguments* parsed) {
    const char* option = arguments[*at];
    // An option that needs a value and stands last matches no branch below and so is refused.
    const bool hasValue = *at + 1 < count;
    const bool fleet = is(command, "frota"), network = is(command, "redes");
    // Moves *at on to the value, so parseView's loop does not take it for a positional. A second
    // --dias is refused because days is no longer 0.
    if ((fleet || network) && is(option, "--dias") && hasValue && !parsed->days)
        return daysOf(arguments[++*at], &parsed->days);
    if (!is(command, "comparar") && is(option, "--tsv")) {
        parsed->format = ViewFormat::tsv;
        return true;
    }
    if (fleet && is(option, "-o") && hasValue && !parsed->page) {
        parsed->page = arguments[++*at];
        return true;
    }
    if (fleet && is(option, "--substituir")) {
        parsed->replace = ReplaceExisting::yes;
        return true;
    }
    if (is(command, "comparar") && is(option, "--catalogo") && hasValue && !parsed->catalogue) {
        parsed->catalogue = arguments[++*at];
        return true;
    }
    return false;
}

int positionalsOf(const char* command) {
    if (is(command, "loja")) return 2;  // the catalogue and the shop
    if (is(command, "comparar")) return 2;
    return 1;
}

bool parseView(const char* command, const char* const* arguments, int count,
               ViewArguments* parsed) {
    for (int at = 0; at < count; ++at) {
        // A lone "-" counts as a positional. Options may stand before, between or after the
        // positionals.
        if (arguments[at][0] == '-' && arguments[at][1] != '\0') {
            if (!parseOption(command, arguments, count, &at, parsed)) return false;
        } else if (parsed->positionals < 2) {
            parsed->positional[parsed->positionals++] = arguments[at];
        } else {
            return false;
        }
    }
    // The count must match exactly: "loja" with a catalogue but no shop fails here.
    if (parsed->positionals != positionalsOf(command)) return false;
    // For comparar both positionals are sides to compare, and the catalogue stays null unless
    // --catalogo named one.
    if (!is(command, "comparar")) parsed->catalogue = parsed->positional[0];
    return true;
}

// Members are destroyed in reverse order: the store goes first, while the work folder it was
// opened with still exists. Keep work declared before store.
struct OpenedView {
    ReaderWorkFolder work;
    std::unique_ptr<CatalogueStore> store;
};

// The catalogue as it is: a view never makes one.
bool openView(const char* catalogue, OpenedView* view) {
    std::string location;
    if (!catalogueLocation(catalogue, &location)) {
        sayError("caminho longo demais.");
        return false;
    }
    if (!view->work.makeOrSay()) return false;
    // The work folder must have been made by now, as its path is handed to the store. On failure
    // the message is printed here, so callers just return a status.
    OpenedCatalogue opened = openCatalogue(location, CatalogueOpening::existing, view->work.path());
    if (!opened.store) sayError(opened.error);
    view->store = std::move(opened.store);
    return view->store != nullptr;
}

// For answers that are not ok: prints their text and gives the status to return.
int unusable(const CatalogueAnswer& answer) {
    sayError(answer.text);
    return readerStatusUnreadable;
}

void show(const std::string& text) {
    platform::consoleWrite(text.c_str());
}

int networkCommand(const ViewArguments& arguments) {
    OpenedView opened;
    if (!openView(arguments.catalogue, &opened)) return readerStatusUnreadable;
    NetworkView view;
    const CatalogueAnswer answer =
        readNetworkView(*opened.store, readProgramDeskSettings().jumps, deskToday(),
                        arguments.days ? arguments.days : 30, &view);
    if (!answer.ok()) return unusable(answer);
    show(arguments.format == ViewFormat::tsv ? networkTsv(view) : networkConsoleText(view));
    return readerStatusWhole;
}

int fleetCommand(const ViewArguments& arguments) {
    char page[pathCapacity];
    // page is filled just when -o was given, and the later uses stand under the same condition.
    if (arguments.page && !platform::pathFromArgument(arguments.page, page, sizeof page)) {
        sayError("caminho longo demais.");
        return readerStatusUnreadable;
    }
    // Asked before the catalogue is opened, so a page that may not be written is refused without
    // reading anything.
    if (arguments.page && !fleetPageMayBeWritten(page, arguments.catalogue, arguments.replace))
        return readerStatusFailed;
    OpenedView opened;
    if (!openView(arguments.catalogue, &opened)) return readerStatusUnreadable;
    // The day is taken once and used for both the reading and the view, so the two agree even if
    // midnight passes in between.
    const int64_t today = deskToday(), days = arguments.days ? arguments.days : 7;
    FleetRows rows;
    const CatalogueAnswer answer =
        readFleetRows(*opened.store, readProgramDeskSettings(), today, days, &rows);
    if (!answer.ok()) return unusable(answer);
    FleetView view = fleetView(rows, today, days);
    view.labels = readProgramShopLabels();
    // A page takes the place of the console output: with -o, --tsv has no effect, and the status
    // is the one from writing the page.
    if (arguments.page) return writeFleetPage(page, arguments.catalogue, view, arguments.replace);
    show(arguments.format == ViewFormat::tsv ? fleetTsv(view) : fleetConsoleText(view));
    return readerStatusWhole;
}

// "<servidor>[/<computador>]": the shop, and one of its machines when given.
int shopCommand(const ViewArguments& arguments) {
    const std::string named = arguments.positional[1];
    // Cut at the first slash: "srv/pc1" is shop srv and machine pc1, and "srv/a/b" is machine a/b.
    // Without a slash, substr up to npos takes the whole text as the shop.
    const size_t slash = named.find('/');
    CatalogueFilter filter;
    filter.shop = named.substr(0, slash);
    if (slash != std::string::npos) filter.machine = named.substr(slash + 1);
    OpenedView opened;
    if (!openView(arguments.catalogue, &opened)) return readerStatusUnreadable;
    ShopRows rows;
    const CatalogueAnswer answer =
        readShopRows(*opened.store, filter, readProgramDeskLimits(), &rows);
    if (!answer.ok()) return unusable(answer);
    // A name such as "/pc1" leaves the shop empty and is refused here, even if rows were found for
    // it.
    if (rows.bundles.empty() || filter.shop.empty()) {
        sayError("nenhum pacote da loja " + named + " no cat\xE1logo.");
        return readerStatusFailed;
    }
    ShopView view = shopView(rows, filter.shop, filter.machine);
    view.label = labelledShop(readProgramShopLabels(), filter.shop);
    show(arguments.format == ViewFormat::tsv ? shopTsv(view) : shopConsoleText(view));
    return readerStatusWhole;
}

// Tests the form alone: 64 hex digits in either case.
bool isSha256(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

std::string lowerCase(std::string text) {
    // Just A to F are changed, by adding 32 ('A' is 65, 'a' is 97). That is enough for texts that
    // have passed isSha256.
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
    return text;
}

// One side: a SHA-256 from the catalogue, or a bundle file read as catalogar
// would read it. A ReaderStatus.
int readSide(const char* argument, CatalogueStore* store, ComparedBundle* side) {
    const DeskLimits limits = readProgramDeskLimits();
    char path[pathCapacity];
    if (!platform::pathFromArgument(argument, path, sizeof path)) {
        sayError("caminho longo demais.");
        return readerStatusUnreadable;
    }
    const bool isFile = platform::fileAttributes(path) != platform::invalidFileAttributes;
    // What exists on disk comes first, so a file whose name is 64 hex digits is read as a file. A
    // text that is neither goes to readComparedFile as well, which decides the status.
    if (isFile || !isSha256(argument)) return readComparedFile(path, limits, side);
    // comparar works without a catalogue, and then store is null; a digest cannot be looked up.
    if (!store) {
        sayError(std::string(argument) + ": um SHA-256 s\xF3 \xE9 achado com --catalogo.");
        return readerStatusFailed;
    }
    // Kept apart from the answer: a lookup that ran well but matched nothing is a failed command,
    // not an unreadable catalogue.
    bool found = false;
    const CatalogueAnswer answer =
        readComparedBundle(*store, lowerCase(argument), limits, side, &found);
    if (!answer.ok()) return unusable(answer);
    if (found) return readerStatusWhole;
    sayError("nenhum pacote " + lowerCase(argument) + " no cat\xE1logo.");
    return readerStatusFailed;
}

int comparisonCommand(const ViewArguments& arguments) {
    OpenedView opened;
    // Without --catalogo nothing is opened, and opened.store stays null for readSide.
    if (arguments.catalogue && !openView(arguments.catalogue, &opened))
        return readerStatusUnreadable;
    ComparedBundle sides[2];
    for (int at = 0; at < 2; ++at) {
        const int status = readSide(arguments.positional[at], opened.store.get(), &sides[at]);
        // The first side that fails ends the command, with its message already printed, so the
        // second is not read.
        if (status != readerStatusWhole) return status;
    }
    show(comparisonConsoleText(compareBundles(sides[0], sides[1])));
    return readerStatusWhole;
}

}  // namespace

// Must name the same commands as the dispatch in runViewCommand; one missing here would be turned
// away before reaching it.
bool isViewCommand(const char* command) {
    return is(command, "frota") || is(command, "redes") || is(command, "loja") ||
           is(command, "comparar");
}

int runViewCommand(const char* command, const char* const* arguments, int count) {
    ViewArguments parsed;
    // The name is checked first, since parseView assumes one positional for a command it does not
    // know.
    if (!isViewCommand(command) || !parseView(command, arguments, count, &parsed)) return -1;
    if (is(command, "frota")) return fleetCommand(parsed);
    if (is(command, "redes")) return networkCommand(parsed);
    if (is(command, "loja")) return shopCommand(parsed);
    if (is(command, "comparar")) return comparisonCommand(parsed);
    return -1;
}
