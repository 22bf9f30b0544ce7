/*
 * Speaks to a ClickHouse server over HTTP and turns each failure into a ClickHouseStatus with a
 * text for the user. run, insert and select only build a Call; exchange adds the login, sends it
 * and judges the answer, first by status and exception header, then by how the body ended. Rows
 * reach the caller's sink while the body is still arriving, so they count only once exchange has
 * answered without a failure. ClickHouseInserter gathers rows into batches for insert, and
 * connectClickHouse builds the client from an address and its credentials.
 */
#include "desk/clickhouse_client.h"

#include <cstdio>

#include "common/error_words.h"
#include "desk/tab_separated.h"

namespace {

// The server's codes for a user it does not know, a wrong password, a
// user refused from this address, and the one newer servers give for all.
constexpr unsigned loginCodes[] = {192, 193, 194, 516};
// Reported as timedOut, the same kind that a timeout of the HTTP transport gives.
constexpr unsigned timeoutCode = 159;
// Enough of an error answer's body for its first line.
constexpr size_t mostErrorBody = 2048;

// Bytes are taken as unsigned char so that c >> 4 stays within 0 to 15 for bytes above 127 too. A
// space becomes %20 and a line feed %0A.
std::string percentEncoded(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

std::string firstLine(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return std::string(text.substr(0, 400));
}

// Reads the leading digits and stops at the first other character; a text that starts with none
// gives 0, which callers take as no code.
unsigned codeOf(const char* text) {
    unsigned code = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        code = code * 10 + static_cast<unsigned>(*text - '0');
    return code;
}

bool isLoginCode(unsigned code) {
    for (unsigned each : loginCodes)
        if (each == code) return true;
    return false;
}

// A boundary that none of the rows' bytes can be mistaken for.
std::string boundaryFor(std::string_view rows) {
    // Attempt 0 tries "zvleitor-external-00000000" and attempt 1 "zvleitor-external-9e3779b1". The
    // multiplier is odd, so the products modulo 2^32 do not repeat before all 2^32 attempts are
    // used, and each round tries a new text.
    for (unsigned attempt = 0;; ++attempt) {
        char text[48];
        std::snprintf(text, sizeof text, "zvleitor-external-%08x", attempt * 2654435761u);
        if (rows.find(text) == std::string_view::npos) return text;
    }
}

struct Gathered {
    TabSeparatedAnswer* answer;
    std::string head;
};

// The bytes go both ways because it is not yet settled whether they are rows or an error text.
// Only the first 2048 are kept in head, so a long answer does not pile up there.
bool takeAnswer(void* context, const char* data, size_t size) {
    auto* gathered = static_cast<Gathered*>(context);
    if (gathered->head.size() < mostErrorBody)
        gathered->head.append(data, std::min(size, mostErrorBody - gathered->head.size()));
    gathered->answer->take(data, size);
    return true;
}

}  // namespace

// What one exchange sends: the URL's parameters after the database, and the body.
struct ClickHouseClient::Call {
    std::string parameters;
    // Pieces are made from a pointer and a size, so the strings behind them must live until
    // exchange returns.
    std::vector<platform::HttpBodyPiece> body;
    std::string contentType;
};

namespace {

std::string serverName(const ClickHouseTarget& target) {
    return "ClickHouse em " + target.host + ":" + std::to_string(target.port);
}

ClickHouseStatus transportFailure(const ClickHouseTarget& target, uint32_t error) {
    const ClickHouseFailure failure = error == platform::errorHttpTimeout
                                          ? ClickHouseFailure::timedOut
                                          : ClickHouseFailure::unreachable;
    return {failure, serverName(target) + ": " + errorWords(error)};
}

ClickHouseStatus serverFailure(const ClickHouseTarget& target, uint32_t status, unsigned code,
                               const std::string& body) {
    // The login is judged first, by HTTP status or by code: a 500 with code 516 is still
    // loginRefused. The message's literal is broken after \xF3 because the d of "digo" would be
    // read as part of the escape.
    if (status == 401 || status == 403 || isLoginCode(code))
        return {ClickHouseFailure::loginRefused,
                serverName(target) +
                    " recusou o acesso: usu\xE1rio ou senha n\xE3o aceitos (c\xF3"
                    "digo " +
                    std::to_string(code) + ")"};
    if (code == timeoutCode)
        return {ClickHouseFailure::timedOut,
                serverName(target) + ": a consulta passou do tempo: " + firstLine(body)};
    return {ClickHouseFailure::serverError, serverName(target) + ": erro do servidor (HTTP " +
                                                std::to_string(status) + "): " + firstLine(body)};
}

ClickHouseStatus endFailure(const ClickHouseTarget& target, AnswerEnd end,
                            const ServerException& exception) {
    // Reached when the status looked good but the body did not end well. A timeout midway is kept
    // apart from other exceptions, so that it has the same kind as one reported by the status.
    if (end == AnswerEnd::exception && exception.code == timeoutCode)
        return {ClickHouseFailure::timedOut,
                serverName(target) + ": a consulta passou do tempo: " + exception.text};
    if (end == AnswerEnd::exception)
        return {ClickHouseFailure::brokenAnswer,
                serverName(target) + ": a resposta terminou em erro: " + exception.text};
    return {ClickHouseFailure::brokenAnswer,
            serverName(target) + (end == AnswerEnd::cut ? ": a resposta veio cortada"
                                                        : ": a resposta n\xE3o \xE9 TabSeparated")};
}

// The request only borrows path, headers and body: the caller must keep them alive, and leave the
// vectors unchanged, until the exchange is over.
platform::HttpRequest requestTo(const ClickHouseTarget& target, const std::string& path,
                                const std::vector<platform::HttpHeader>& headers,
                                const std::vector<platform::HttpBodyPiece>& body) {
    platform::HttpRequest request;
    request.scheme = target.scheme;
    request.host = target.host.c_str();
    request.port = target.port;
    request.target = path.c_str();
    request.headers = headers.data();
    request.headerCount = headers.size();
    request.body = body.data();
    request.bodyPieceCount = body.size();
    return request;
}

}  // namespace

ClickHouseStatus ClickHouseClient::exchange(const Call& call, const RowSink& sink) const {
    std::string why;
    // Checked before the headers are built, so that credentials refused for this target are never
    // put in a request.
    if (!credentialsMayTravel(target_, credentials_, &why))
        return {ClickHouseFailure::refused, serverName(target_) + ": " + why};
    std::vector<platform::HttpHeader> headers;
    if (credentials_.given()) {
        headers.push_back({"X-ClickHouse-User", credentials_.user.c_str()});
        headers.push_back({"X-ClickHouse-Key", credentials_.password.c_str()});
    }
    if (!call.contentType.empty()) headers.push_back({"Content-Type", call.contentType.c_str()});
    platform::HttpAnswerHeader exceptionCode{"X-ClickHouse-Exception-Code", false, {}};
    TabSeparatedAnswer answer(sink);
    Gathered gathered{&answer, {}};
    const std::string path = "/?database=" + target_.database + "&" + call.parameters;
    platform::HttpRequest request = requestTo(target_, path, headers, call.body);
    request.timeoutMilliseconds = timeoutMilliseconds_;
    request.sink = {&gathered, takeAnswer};
    request.answerHeaders = &exceptionCode;
    request.answerHeaderCount = 1;
    uint32_t status = 0;
    if (!platform::httpExchange(request, &status))
        return transportFailure(target_, platform::lastError());
    // Older servers name the code in the body only.
    ServerException exception;
    // The header is preferred; without it the code is read from the body's first line, where
    // "Code: 516. DB::Exception: ..." gives 516, and a line of any other form gives 0.
    const unsigned code = exceptionCode.present ? codeOf(exceptionCode.value)
                          : exceptionLine(firstLine(gathered.head), &exception) ? exception.code
                                                                                : 0;
    // A non-zero code in the header is a failure even under status 200.
    if (status != 200 || (exceptionCode.present && code != 0))
        return serverFailure(target_, status, code, gathered.head);
    // finish() also releases the last rows held back, so the sink has the whole result only after
    // this call.
    const AnswerEnd end = answer.finish(&exception);
    if (end != AnswerEnd::whole) return endFailure(target_, end, exception);
    return {};
}

ClickHouseStatus ClickHouseClient::run(const std::string& statement) const {
    Call call;
    call.body.push_back({statement.data(), statement.size()});
    return exchange(call, [](const std::vector<std::string>&) {});
}

ClickHouseStatus ClickHouseClient::insert(const std::string& table, std::string_view rows) const {
    if (!isPlainName(table))
        return {ClickHouseFailure::refused, serverName(target_) + ": nome de tabela inv\xE1lido"};
    Call call;
    // The statement travels in the URL because the body is taken up by the rows.
    call.parameters = "query=" + percentEncoded("INSERT INTO " + table + " FORMAT TabSeparated");
    call.body.push_back({rows.data(), rows.size()});
    return exchange(call, [](const std::vector<std::string>&) {});
}

ClickHouseStatus ClickHouseClient::select(const std::string& query, const ExternalTable* values,
                                          const RowSink& sink) const {
    Call call;
    const std::string text = query + "\nFORMAT TabSeparated";
    if (!values) {
        call.body.push_back({text.data(), text.size()});
        return exchange(call, sink);
    }
    // The name goes unescaped into the URL's parameter names and the multipart header, so nothing
    // but a plain name may pass.
    if (!isPlainName(values->name))
        return {ClickHouseFailure::refused, serverName(target_) + ": nome de tabela inv\xE1lido"};
    const std::string boundary = boundaryFor(values->rows);
    call.parameters = "query=" + percentEncoded(text) + "&" + values->name +
                      "_structure=" + percentEncoded(values->structure) + "&" + values->name +
                      "_format=TabSeparated";
    call.contentType = "multipart/form-data; boundary=" + boundary;
    const std::string opening = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                                values->name + "\"; filename=\"" + values->name +
                                "\"\r\nContent-Type: text/tab-separated-values\r\n\r\n";
    // The leading line break belongs to the boundary, not to the rows, so it adds no empty row to
    // the table.
    const std::string closing = "\r\n--" + boundary + "--\r\n";
    call.body = {{opening.data(), opening.size()},
                 {values->rows.data(), values->rows.size()},
                 {closing.data(), closing.size()}};
    return exchange(call, sink);
}

// Makes no exchange with the server: a wrong password or a server that is down shows only at the
// first query. The checks run in order and stop at the first that fails, whose reason is in why;
// *client is then left as it was.
ClickHouseStatus connectClickHouse(std::string_view catalogue, const CredentialSources& sources,
                                   uint32_t timeoutMilliseconds,
                                   std::optional<ClickHouseClient>* client) {
    ClickHouseTarget target;
    ClickHouseCredentials credentials;
    std::string why;
    if (!parseClickHouseUrl(catalogue, &target, &why) ||
        !loadClickHouseCredentials(sources, &credentials, &why) ||
        !credentialsMayTravel(target, credentials, &why))
        return {ClickHouseFailure::refused, "ClickHouse: " + why};
    client->emplace(std::move(target), std::move(credentials), timeoutMilliseconds);
    return {};
}

ClickHouseStatus ClickHouseInserter::add(const std::vector<std::string_view>& fields) {
    appendTabSeparatedRow(&batch_, fields);
    // A batch is sent once it reaches batchBytes_, so the status of most calls says nothing yet
    // about their row. The caller must end with finish(), or the last rows stay unsent.
    if (batch_.size() < batchBytes_) return {};
    return finish();
}

ClickHouseStatus ClickHouseInserter::finish() {
    if (batch_.empty()) return {};
    const ClickHouseStatus status = client_.insert(table_, batch_);
    // Emptied after a failure too: the rows are not sent again, and the failure is told only by
    // this status.
    batch_.clear();
    return status;
}
