/*
 * Turns the reader's codes, limits and byte counts into short Portuguese labels. A number outside
 * its table comes back as "?", so nothing is indexed past the end.
 */
#include "reader/summary_text.h"

#include <cstdio>

#include "reader/shown_text.h"

const char* transactionClassName(int statusClass) {
    static const char* const names[transactionClassCount] = {"pendente", "confirmada",
                                                             "desfeita ou falha", "em curso"};
    return statusClass >= 0 && statusClass < transactionClassCount ? names[statusClass] : "?";
}

const char* gradeName(int kind) {
    static const char* const names[3] = {"criptografia", "escrita", "leitura"};
    return kind >= 0 && kind < 3 ? names[kind] : "?";
}

const char* flagLabel(FlagWeight weight) {
    // flag leaves the switch by break, so the return after it also answers for a value outside the
    // enumeration.
    switch (weight) {
        case FlagWeight::fail:
            return "FALHA";
        case FlagWeight::warn:
            return "AVISO";
        case FlagWeight::flag:
            break;
    }
    return "ALERTA";
}

std::string limitText(const DeskLimit& limit) {
    return limit.known ? std::to_string(limit.value) : "desconhecido";
}

// Whole units, rounded up, so a size above zero never shows as 0: 1025 bytes give (1025 + 1023) /
// 1024 = 2 KB.
std::string sizeText(uint64_t bytes) {
    char text[48];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%llu KB",
                      static_cast<unsigned long long>((bytes + 1023) / 1024));
    else
        std::snprintf(text, sizeof text, "%llu MB",
                      static_cast<unsigned long long>((bytes + (1 << 20) - 1) >> 20));
    return text;
}

std::string limitsFileText(const DeskLimits& limits) {
    // The literal is split after \xF4 because a hex escape takes in the hex digits that follow it,
    // here the d and e of "de".
    if (limits.file.empty())
        return "desconhecido (a pasta do programa n\xE3o p\xF4"
               "de ser lida)";
    return shownPath(limits.file.c_str()) +
           (limits.fileFound ? "" : " (n\xE3o encontrado: limites desconhecidos)");
}
