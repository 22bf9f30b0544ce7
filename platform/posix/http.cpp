// One HTTP exchange through libcurl. Its failures become WinHTTP's numbers
// here, once, so that the callers see the same on both systems.
#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct ExchangeState {
    const HttpRequest* request;
    size_t piece = 0;
    size_t offset = 0;
    // When a byte last went either way, for the wait limit.
    curl_off_t moved = -1;
    Clock::time_point lastMoved = Clock::now();
    bool waitedTooLong = false;
};

struct CurlRow {
    CURLcode code;
    uint32_t windows;
};

constexpr CurlRow curlRows[] = {
    {CURLE_COULDNT_RESOLVE_HOST, errorHttpNameNotResolved},
    {CURLE_COULDNT_CONNECT, errorHttpCannotConnect},
    {CURLE_OPERATION_TIMEDOUT, errorHttpTimeout},
    {CURLE_WRITE_ERROR, errorHttpCancelled},
    {CURLE_OUT_OF_MEMORY, errorNotEnoughMemory},
    {CURLE_SSL_CONNECT_ERROR, errorHttpSecureFailure},
    {CURLE_PEER_FAILED_VERIFICATION, errorHttpSecureFailure},
    {CURLE_SSL_CERTPROBLEM, errorHttpSecureFailure},
    {CURLE_SSL_CIPHER, errorHttpSecureFailure},
    {CURLE_SSL_CACERT_BADFILE, errorHttpSecureFailure},
    {CURLE_SSL_ISSUER_ERROR, errorHttpSecureFailure},
    {CURLE_USE_SSL_FAILED, errorHttpSecureFailure},
    {CURLE_SEND_ERROR, errorHttpConnectionError},
    {CURLE_RECV_ERROR, errorHttpConnectionError},
    {CURLE_GOT_NOTHING, errorHttpConnectionError},
    {CURLE_PARTIAL_FILE, errorHttpConnectionError},
    {CURLE_WEIRD_SERVER_REPLY, errorHttpInvalidServerResponse},
};

uint32_t windowsFromCurl(CURLcode code) {
    for (const CurlRow& row : curlRows)
        if (row.code == code) return row.windows;
    return errorGenFailure;
}

size_t sendBody(char* buffer, size_t size, size_t count, void* context) {
    auto* state = static_cast<ExchangeState*>(context);
    const HttpRequest& request = *state->request;
    size_t room = size * count, given = 0;
    while (room > 0 && state->piece < request.bodyPieceCount) {
        const HttpBodyPiece& piece = request.body[state->piece];
        const size_t take = std::min(room, piece.size - state->offset);
        std::memcpy(buffer + given, piece.data + state->offset, take);
        given += take;
        room -= take;
        state->offset += take;
        if (state->offset == piece.size) {
            ++state->piece;
            state->offset = 0;
        }
    }
    return given;
}

size_t takeBody(char* data, size_t size, size_t count, void* context) {
    const HttpSink& sink = static_cast<ExchangeState*>(context)->request->sink;
    const size_t length = size * count;
    if (sink.take && !sink.take(sink.context, data, length)) return 0;
    return length;
}

// Each header line as it comes; a new status line (after "100 Continue")
// forgets what an earlier answer had.
size_t takeHeader(char* line, size_t size, size_t count, void* context) {
    const HttpRequest& request = *static_cast<ExchangeState*>(context)->request;
    const size_t length = size * count;
    const std::string text(line, length);
    if (text.rfind("HTTP/", 0) == 0) {
        for (size_t i = 0; i < request.answerHeaderCount; ++i)
            request.answerHeaders[i].present = false;
        return length;
    }
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return length;
    for (size_t i = 0; i < request.answerHeaderCount; ++i) {
        HttpAnswerHeader& wanted = request.answerHeaders[i];
        if (colon != std::strlen(wanted.name) || strncasecmp(line, wanted.name, colon) != 0)
            continue;
        const size_t start = text.find_first_not_of(" \t", colon + 1);
        const size_t end = text.find_last_not_of(" \t\r\n");
        std::string value = start == std::string::npos || end < start
                                ? std::string()
                                : text.substr(start, end - start + 1);
        value.resize(std::min(value.size(), sizeof wanted.value - 1));
        std::memcpy(wanted.value, value.c_str(), value.size() + 1);
        wanted.present = true;
    }
    return length;
}

// libcurl's own low-speed limit averages over several seconds; this ends a
// wait of the request's limit without a byte either way within about a second.
int watchWait(void* context, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto* state = static_cast<ExchangeState*>(context);
    const Clock::time_point now = Clock::now();
    if (received + sent != state->moved) {
        state->moved = received + sent;
        state->lastMoved = now;
        return 0;
    }
    const auto limit = std::chrono::milliseconds(state->request->timeoutMilliseconds);
    state->waitedTooLong = now - state->lastMoved > limit;
    return state->waitedTooLong ? 1 : 0;
}

std::string urlOf(const HttpRequest& request) {
    const bool literalIpv6 = std::strchr(request.host, ':') != nullptr;
    std::string url = request.scheme == HttpScheme::https ? "https://" : "http://";
    if (literalIpv6) url += '[';
    url += request.host;
    if (literalIpv6) url += ']';
    url += ':';
    url += std::to_string(request.port);
    url += request.target;
    return url;
}

bool lineSafe(const char* text) {
    return std::strpbrk(text, "\r\n") == nullptr;
}

bool headersSafe(const HttpRequest& request) {
    for (size_t i = 0; i < request.headerCount; ++i)
        if (!lineSafe(request.headers[i].name) || !lineSafe(request.headers[i].value)) return false;
    return true;
}

curl_slist* headerList(const HttpRequest& request) {
    // No "Expect: 100-continue": the body follows the headers at once.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (size_t i = 0; list && i < request.headerCount; ++i) {
        const std::string line =
            std::string(request.headers[i].name) + ": " + request.headers[i].value;
        curl_slist* longer = curl_slist_append(list, line.c_str());
        if (!longer) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = longer;
    }
    return list;
}

curl_off_t bodySize(const HttpRequest& request) {
    curl_off_t total = 0;
    for (size_t i = 0; i < request.bodyPieceCount; ++i)
        total += static_cast<curl_off_t>(request.body[i].size);
    return total;
}

void setOptions(CURL* curl, const HttpRequest& request, const std::string& url, curl_slist* headers,
                ExchangeState* state) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Never through a proxy a variable of the environment names: the
    // credentials go to the server named, and only there.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method);
    if (std::strcmp(request.method, "GET") != 0) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, bodySize(request));
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, sendBody);
        curl_easy_setopt(curl, CURLOPT_READDATA, state);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, state);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, takeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, state);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(request.timeoutMilliseconds));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watchWait);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, state);
}

bool libraryReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

}  // namespace

bool httpExchange(const HttpRequest& request, uint32_t* status) {
    for (size_t i = 0; i < request.answerHeaderCount; ++i) request.answerHeaders[i].present = false;
    // A line break in a header would start another header or the body.
    if (!headersSafe(request)) {
        setLastError(errorInvalidParameter);
        return false;
    }
    CURL* curl = libraryReady() ? curl_easy_init() : nullptr;
    curl_slist* headers = curl ? headerList(request) : nullptr;
    if (!headers) {
        if (curl) curl_easy_cleanup(curl);
        setLastError(errorNotEnoughMemory);
        return false;
    }
    ExchangeState state{&request};
    const std::string url = urlOf(request);
    setOptions(curl, request, url, headers, &state);
    const CURLcode code = curl_easy_perform(curl);
    long answered = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answered);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
        setLastError(state.waitedTooLong ? errorHttpTimeout : windowsFromCurl(code));
        return false;
    }
    *status = static_cast<uint32_t>(answered);
    return true;
}

}  // namespace platform
