/*
 * Splits an answer that arrives in arbitrary pieces into lines, and decides at its end whether the
 * last ones were rows or a server's exception. take() joins the pieces and completeLine() holds
 * back the newest lines, while passOn() parses the oldest and gives it to the sink. finish() must
 * be called once after the last piece: it looks for an exception in what is held, and only without
 * one releases the remaining rows.
 */
#include "desk/clickhouse_answer.h"

#include <charconv>

#include "desk/tab_separated.h"

namespace {

constexpr std::string_view exceptionFrame = "__exception__";
// Enough of the exception's text to know it again; the rest is in the server's log.
constexpr size_t mostExceptionText = 400;

std::string_view withoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

// Leaves *exception untouched when it answers false. For "Code: 395. DB::Exception: ..." the
// digits start at offset 6 and give 395; what follows them must be one of the known forms, so that
// a row such as "Code: 12" stays a row.
bool exceptionLine(std::string_view line, ServerException* exception) {
    line = withoutCarriageReturn(line);
    if (!line.starts_with("Code: ")) return false;
    const char* digits = line.data() + 6;
    unsigned code = 0;
    const auto [end, error] = std::from_chars(digits, line.data() + line.size(), code);
    if (error != std::errc()) return false;
    const std::string_view rest(end, static_cast<size_t>(line.data() + line.size() - end));
    if (!rest.starts_with(", e.displayText() = ") && !rest.starts_with(". DB::Exception") &&
        !rest.starts_with(". ")) {
        return false;
    }
    exception->code = code;
    exception->text = std::string(line.substr(0, mostExceptionText));
    return true;
}

void TabSeparatedAnswer::take(const char* data, size_t size) {
    std::string_view piece(data, size);
    while (!piece.empty()) {
        const size_t end = piece.find('\n');
        if (end == std::string_view::npos) {
            partial_.append(piece);
            return;
        }
        if (partial_.empty()) {
            completeLine(piece.substr(0, end));
        } else {
            partial_.append(piece.substr(0, end));
            completeLine(partial_);
            partial_.clear();
        }
        piece.remove_prefix(end + 1);
    }
}

// The lines held back are the last few: an exception framed by
// "__exception__" takes several.
void TabSeparatedAnswer::completeLine(std::string_view line) {
    lastLines_.emplace_back(line);
    // Five lines are held, as many as a framed exception takes: two frame lines, two with its tag
    // and the "Code: " line. A sixth line shows that the oldest is a row.
    if (lastLines_.size() > heldLines) passOn();
}

void TabSeparatedAnswer::passOn() {
    std::vector<std::string> fields;
    // Once one row fails to parse, no later row reaches the sink.
    if (!parseTabSeparatedRow(lastLines_.front(), &fields)) malformed_ = true;
    if (!malformed_) sink_(fields);
    lastLines_.pop_front();
}

bool TabSeparatedAnswer::framedException(ServerException* exception) const {
    if (lastLines_.empty() || withoutCarriageReturn(lastLines_.back()) != exceptionFrame)
        return false;
    *exception = ServerException{0, std::string(exceptionFrame)};
    for (const std::string& line : lastLines_)
        if (exceptionLine(line, exception)) break;
    return true;
}

AnswerEnd TabSeparatedAnswer::finish(ServerException* exception) {
    // Text after the last line feed: the exception of a server that wrote
    // none after it, or a row cut off.
    if (!partial_.empty()) {
        const bool thrown = exceptionLine(partial_, exception);
        partial_.clear();
        return thrown ? AnswerEnd::exception : AnswerEnd::cut;
    }
    // Exceptions are looked for before any held line is passed on; otherwise their text would
    // reach the sink as rows.
    if (framedException(exception)) return AnswerEnd::exception;
    if (!lastLines_.empty() && exceptionLine(lastLines_.back(), exception))
        return AnswerEnd::exception;
    while (!lastLines_.empty()) passOn();
    return malformed_ ? AnswerEnd::malformed : AnswerEnd::whole;
}
