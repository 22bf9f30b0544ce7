/*
 * Picks a masking way from a file's own name and copies the file that way. The export way is
 * worked out here: a copy filter cuts each buffer into columns at tabs and line ends, and
 * ExportMaskState carries the open column from one buffer to the next. A column that may hold a
 * kept tag's text is held back until its end and judged in one piece, while the others go through
 * the card scan as they come. The history and text ways are handed on to their own copy functions.
 */
#include "history/masked_files.h"

#include <algorithm>
#include <cstring>

#include "common/paths.h"
#include "history/history_copy.h"
#include "history/history_export.h"
#include "history/tag_shapes.h"
#include "platform/platform.h"

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether name begins with prefix, letters in either case.
bool startsWith(const char* name, const char* prefix) {
    // Only name is lowered, so prefix must be given in lower case. A name shorter than prefix
    // fails at its closing zero, before anything past it is read.
    for (; *prefix != '\0'; ++name, ++prefix)
        if (lower(*name) != *prefix) return false;
    return true;
}

bool endsWith(const char* name, size_t length, const char* suffix) {
    const size_t count = std::strlen(suffix);
    return length >= count && startsWith(name + length - count, suffix);
}

bool isHistoryFileName(const char* name) {
    // The length goes first: 5 for "term_", 2 digits and 4 for ".hst" make 11, so the fixed
    // indexes stay inside the name and "term_03.hst.bak" is out.
    return std::strlen(name) == 11 && startsWith(name, "term_") && isDigit(name[5]) &&
           isDigit(name[6]) && startsWith(name + 7, ".hst");
}

bool isHistoryExportName(const char* name) {
    const size_t length = std::strlen(name);
    // The least length is 6 for "term07", 4 for "_zv_" and 4 for ".txt". The suffix is looked for
    // from index 10 on, so it cannot overlap what was matched before it.
    return length >= 14 && startsWith(name, "term") && isDigit(name[4]) && isDigit(name[5]) &&
           startsWith(name + 6, "_zv_") && endsWith(name + 10, length - 10, ".txt");
}

bool isFieldEnd(char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

// A column begins: a kept tag's text is held until its end.
void beginColumn(ExportMaskState& state, int column) {
    state.column = column;
    state.read = historyColumnShapedTag(column) != 0 ? ColumnRead::whole : ColumnRead::streamed;
}

// Ends the column being read at data[from, to): its last bytes masked unless
// it is a kept tag's text of the tag's shape, and the next field's scan
// begun afresh.
void endColumn(ExportMaskState& state, char* data, size_t from, size_t to, CardStreamEnd end) {
    const bool kept =
        state.read == ColumnRead::whole &&
        historyValueKeptWhole(historyColumnShapedTag(state.column), data + from, to - from);
    // A whole column that fails the test has had none of its bytes scanned yet, so this call must
    // see it from its first byte.
    if (!kept) maskCardsAtEnd(state.field, data + from, to - from, end);
    state.counts += state.field.counts;
    state.field = CardMaskStream{};
}

size_t passExportColumns(void* context, char* data, size_t size, platform::CopyEnd end) {
    ExportMaskState& state = *static_cast<ExportMaskState*>(context);
    size_t from = 0;
    for (size_t at = 0; at < size; ++at) {
        if (!isFieldEnd(data[at])) continue;
        endColumn(state, data, from, at, CardStreamEnd::complete);
        // A "\r" ends the text but begins no column; the "\n" after it ends an empty piece and
        // goes back to column 0.
        if (data[at] == '\t') beginColumn(state, state.column + 1);
        if (data[at] == '\n') beginColumn(state, 0);
        from = at + 1;
    }
    if (end != platform::CopyEnd::more) {
        endColumn(state, data, from, size,
                  end == platform::CopyEnd::last ? CardStreamEnd::complete : CardStreamEnd::cut);
        return size;
    }
    if (state.read == ColumnRead::whole) {
        // Returning from leaves the open column unpassed. The next call starts again at index 0,
        // so it needs these bytes back at the front of data.
        if (size - from <= tagShapeMostBytes) return from;
        // Longer than any shape: no kept value, scanned from its start.
        state.read = ColumnRead::streamed;
    }
    return from + maskCardsInBuffer(state.field, data + from, size - from);
}

bool copyExportMasked(const platform::FilePlace& source, const platform::FilePlace& target,
                      MaskedCopy* copy) {
    *copy = MaskedCopy{};
    ExportMaskState state;
    if (!copyFileFiltered(source, target, exportMaskFilter(&state), copy)) return false;
    copy->counts = state.counts;
    return true;
}

}  // namespace

platform::CopyFilter exportMaskFilter(ExportMaskState* state) {
    // The limit must cover both reasons to hold bytes back: the card scan's tail and a whole
    // column of up to 128 bytes. The filter points at state, which has to outlive the copy.
    return {state, passExportColumns, std::max(cardMaskMaxHeld, tagShapeMostBytes)};
}

MaskWay maskWayFor(const char* fileName) {
    const char* name = nameAfterLastSeparator(fileName);
    if (isHistoryFileName(name)) return MaskWay::historyFile;
    if (isHistoryExportName(name)) return MaskWay::historyExport;
    return MaskWay::text;
}

const char* maskWayName(MaskWay way) {
    switch (way) {
        case MaskWay::historyFile:
            return "historico";
        case MaskWay::historyExport:
            return "exportacao";
        case MaskWay::text:
            break;
    }
    return "texto";
}

bool copyFileMaskedAs(MaskWay way, const platform::FilePlace& source,
                      const platform::FilePlace& target, MaskedCopy* copy) {
    switch (way) {
        case MaskWay::historyFile:
            // A history file is read twice (its records, then the copy): by path.
            return copyHistoryFileMasked(source.path, target.path, copy);
        case MaskWay::historyExport:
            return copyExportMasked(source, target, copy);
        case MaskWay::text:
            break;
    }
    return copyFileMasked(source, target, copy);
}
