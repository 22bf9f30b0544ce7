// Reading a ClickHouse answer to its end. The server sends its status and
// headers before it has run the whole query: one that fails midway has
// already said 200, and only the answer's end tells, in an exception text
// after the last whole row ("Code: 395, e.displayText() = DB::Exception: ..."
// on older servers, "Code: 395. DB::Exception: ..." on newer ones, framed by
// "__exception__" lines on the newest). Every answer is read through this.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// An exception the server wrote: its code (0 when the text gave none) and
// its first line.
struct ServerException {
    unsigned code = 0;
    std::string text;
};

// Whether line (one line of an answer, its line feed left out) is an
// exception text, and which.
bool exceptionLine(std::string_view line, ServerException* exception);

using RowSink = std::function<void(const std::vector<std::string>& fields)>;

enum class AnswerEnd { whole, exception, cut, malformed };

// An answer's body in TabSeparated rows, as it arrives. Each row goes to the
// sink once the next one has begun, so that the last line can still turn
// out to be an exception. A caller that is told of a failure at the end drops
// whatever rows it was given.
class TabSeparatedAnswer {
  public:
    explicit TabSeparatedAnswer(RowSink sink) : sink_(std::move(sink)) {}
    void take(const char* data, size_t size);
    // How the answer ended: whole, an exception after its rows (in
    // *exception), cut off inside a row, or a row that is no TabSeparated.
    AnswerEnd finish(ServerException* exception);

  private:
    static constexpr size_t heldLines = 5;
    void completeLine(std::string_view line);
    void passOn();
    bool framedException(ServerException* exception) const;
    RowSink sink_;
    std::string partial_;
    std::deque<std::string> lastLines_;
    bool malformed_ = false;
};
