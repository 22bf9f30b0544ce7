// One HTTP exchange through WinHTTP, in the calls and form that Windows XP
// SP3's winhttp.dll (5.1) has: synchronous handles, the body written in
// pieces after a request that announced its whole length.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/win32/api.h"

using win32::BOOL;
using win32::DWORD;

namespace win32 {
using HINTERNET = void*;
}
using win32::HINTERNET;

// WinHTTP takes 16-bit characters, which char16_t matches.
ZV_IMPORT HINTERNET ZV_WINAPI WinHttpOpen(const char16_t* agent, DWORD accessType,
                                          const char16_t* proxy, const char16_t* bypass,
                                          DWORD flags);
ZV_IMPORT BOOL ZV_WINAPI WinHttpSetTimeouts(HINTERNET handle, int resolve, int connect, int send,
                                            int receive);
ZV_IMPORT BOOL ZV_WINAPI WinHttpSetOption(HINTERNET handle, DWORD option, void* buffer,
                                          DWORD length);
ZV_IMPORT HINTERNET ZV_WINAPI WinHttpConnect(HINTERNET session, const char16_t* server,
                                             unsigned short port, DWORD reserved);
ZV_IMPORT HINTERNET ZV_WINAPI WinHttpOpenRequest(HINTERNET connection, const char16_t* verb,
                                                 const char16_t* object, const char16_t* version,
                                                 const char16_t* referrer,
                                                 const char16_t** acceptTypes, DWORD flags);
ZV_IMPORT BOOL ZV_WINAPI WinHttpSendRequest(HINTERNET request, const char16_t* headers,
                                            DWORD headersLength, void* optional,
                                            DWORD optionalLength, DWORD totalLength,
                                            uintptr_t context);
ZV_IMPORT BOOL ZV_WINAPI WinHttpWriteData(HINTERNET request, const void* buffer, DWORD length,
                                          DWORD* written);
ZV_IMPORT BOOL ZV_WINAPI WinHttpReceiveResponse(HINTERNET request, void* reserved);
ZV_IMPORT BOOL ZV_WINAPI WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel,
                                             const char16_t* name, void* buffer, DWORD* length,
                                             DWORD* index);
ZV_IMPORT BOOL ZV_WINAPI WinHttpReadData(HINTERNET request, void* buffer, DWORD length,
                                         DWORD* read);
ZV_IMPORT BOOL ZV_WINAPI WinHttpCloseHandle(HINTERNET handle);
ZV_IMPORT DWORD ZV_WINAPI GetLastError();

namespace platform {

namespace {

// WINHTTP_ACCESS_TYPE_NO_PROXY: the credentials go to the server named, and only there.
constexpr DWORD accessTypeNoProxy = 1;
constexpr DWORD flagSecure = 0x00800000;
// WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT: the wait for the answer's headers.
constexpr DWORD optionReceiveResponseTimeout = 7;
// The first two choose what to ask for: the status code, or a header given by its name. The third
// is combined with a choice by OR and makes the answer a number instead of text.
constexpr DWORD queryStatusCode = 19, queryCustom = 65535, queryFlagNumber = 0x20000000;
// WINHTTP_ADDREQ_FLAG_ADD's counterpart: the headers' length worked out by WinHTTP.
constexpr DWORD headersToTerminator = 0xFFFFFFFFu;

// The certificate's particular complaints, and a secure channel that could
// not be set up, said as one: the connection is not safe.
constexpr uint32_t certificateErrors[] = {12037, 12038, 12044, 12045, 12057, 12157, 12169, 12179};

// Owns one WinHTTP handle, which may be null when the opening call failed; callers test it before
// use.
class InternetHandle {
  public:
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    ~InternetHandle() {
        if (!handle_) return;
        // These destructors run after failed() has stored the reason for a failure. Without saving
        // and restoring it, the caller could read whatever closing the handle left behind.
        const uint32_t error = lastError();
        WinHttpCloseHandle(handle_);
        setLastError(error);
    }
    // A copy would close the same handle twice.
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    HINTERNET handle_;
};

// Socket numbers that some WinHTTPs (Wine's) leave instead of their own.
struct SocketRow {
    uint32_t socket;
    uint32_t http;
};
// Read from left to right: the socket code 10060 is reported as errorHttpTimeout. A reset and an
// abort, 10054 and 10053, share one meaning.
constexpr SocketRow socketRows[] = {
    {10060, errorHttpTimeout},
    {10061, errorHttpCannotConnect},
    {10054, errorHttpConnectionError},
    {10053, errorHttpConnectionError},
};

// Has to run directly after the failing call, while the last error is still that call's. It
// translates the code, stores it again and returns false, so that callers can write "return
// failed()". Codes found in neither table stay as they are.
bool failed() {
    uint32_t error = GetLastError();
    if (std::find(std::begin(certificateErrors), std::end(certificateErrors), error) !=
        std::end(certificateErrors))
        error = errorHttpSecureFailure;
    for (const SocketRow& row : socketRows)
        if (row.socket == error) error = row.http;
    setLastError(error);
    return false;
}

// The texts of a request are ASCII: each byte stands for the character of its value.
std::u16string wideOf(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// A line break inside a name or value would end the header early and make the rest a header of its
// own.
bool lineSafe(const char* text) {
    return std::strpbrk(text, "\r\n") == nullptr;
}

// Builds one line per header, so "Accept" with "text/plain" becomes "Accept: text/plain" and a
// line end. No headers give an empty text. One refused header refuses them all, and text is then
// left unwritten.
bool headerText(const HttpRequest& request, std::u16string* text) {
    std::string lines;
    for (size_t i = 0; i < request.headerCount; ++i) {
        const HttpHeader& header = request.headers[i];
        if (!lineSafe(header.name) || !lineSafe(header.value)) return false;
        lines += std::string(header.name) + ": " + header.value + "\r\n";
    }
    std::u16string wide;
    // Going through unsigned char turns the byte 0xE9 into character 0x00E9; a signed char would
    // widen it to 0xFFE9.
    for (unsigned char c : lines) wide += static_cast<char16_t>(c);
    *text = wide;
    return true;
}

// The pieces go out in order and without separators. Their sizes must add up to the length
// exchange announced, so the request's pieces must not change in between.
bool sendBody(HINTERNET request, const HttpRequest& asked) {
    for (size_t i = 0; i < asked.bodyPieceCount; ++i) {
        const char* data = asked.body[i].data;
        size_t left = asked.body[i].size;
        while (left > 0) {
            DWORD written = 0;
            // Sends at most 1 MiB per call, which also keeps the size within a DWORD: a piece of
            // 2.5 MiB goes out as 1, 1 and 0.5 MiB.
            const DWORD size = static_cast<DWORD>(std::min<size_t>(left, 1u << 20));
            if (!WinHttpWriteData(request, data, size, &written)) return failed();
            // Moves on by what was accepted, not by what was offered, so a short write is
            // continued from the right byte.
            data += written;
            left -= written;
        }
    }
    return true;
}

// Fills the entries the caller listed. A header that cannot be read is no failure of the exchange:
// only its present flag says so, and its value is left alone.
void readAnswerHeaders(HINTERNET request, const HttpRequest& asked) {
    for (size_t i = 0; i < asked.answerHeaderCount; ++i) {
        HttpAnswerHeader& wanted = asked.answerHeaders[i];
        const std::u16string name = wideOf(wanted.name);
        char16_t value[sizeof wanted.value];
        // Counted in bytes, not characters, both going in and coming out. A value too long for the
        // buffer makes the query fail, so the header counts as absent and is not cut.
        DWORD length = sizeof value;
        wanted.present =
            WinHttpQueryHeaders(request, queryCustom, name.c_str(), value, &length, nullptr) != 0;
        if (!wanted.present) continue;
        // Turns bytes into characters, so a length of 20 gives 10, and leaves room for the closing
        // zero.
        const size_t count = std::min<size_t>(length / sizeof(char16_t), sizeof wanted.value - 1);
        for (size_t c = 0; c < count; ++c) wanted.value[c] = static_cast<char>(value[c]);
        wanted.value[count] = '\0';
    }
}

// The same buffer is used for each piece, so a sink that wants to keep the data must copy it
// before returning.
bool readBody(HINTERNET request, const HttpSink& sink) {
    char buffer[16384];
    for (;;) {
        DWORD read = 0;
        if (!WinHttpReadData(request, buffer, sizeof buffer, &read)) return failed();
        // A successful read of 0 bytes marks the end of the body.
        if (read == 0) return true;
        // Without a take function the body is still read to its end and dropped. A take that
        // returns false stops the reading, and the caller sees errorHttpCancelled.
        if (sink.take && !sink.take(sink.context, buffer, read)) {
            setLastError(errorHttpCancelled);
            return false;
        }
    }
}

bool exchange(HINTERNET request, const HttpRequest& asked, uint32_t* status) {
    std::u16string headers;
    // Checked first, so a refused header means that nothing has been sent.
    if (!headerText(asked, &headers)) {
        setLastError(errorInvalidParameter);
        return false;
    }
    // The whole length has to be known before the first byte of the body goes out, because the
    // request announces it.
    size_t total = 0;
    for (size_t i = 0; i < asked.bodyPieceCount; ++i) total += asked.body[i].size;
    if (!WinHttpSendRequest(request, headers.empty() ? nullptr : headers.c_str(),
                            headers.empty() ? 0 : headersToTerminator, nullptr, 0,
                            static_cast<DWORD>(total), 0))
        return failed();
    // The body must be complete before the answer is asked for. If sendBody fails, failed() runs a
    // second time and starts from the code the first run stored.
    if (!sendBody(request, asked) || !WinHttpReceiveResponse(request, nullptr)) return failed();
    DWORD code = 0, length = sizeof code;
    if (!WinHttpQueryHeaders(request, queryStatusCode | queryFlagNumber, nullptr, &code, &length,
                             nullptr))
        return failed();
    // Done before the body is read, so the sink can already look at the answer's headers. The
    // status is handed over only after the whole body has arrived.
    readAnswerHeaders(request, asked);
    if (!readBody(request, asked.sink)) return false;
    *status = code;
    return true;
}

}  // namespace

// True means that the exchange was completed, not that the server agreed: a 404 also gives true,
// with 404 in status. The flags are cleared first so that an early failure leaves none from a
// previous exchange.
bool httpExchange(const HttpRequest& asked, uint32_t* status) {
    for (size_t i = 0; i < asked.answerHeaderCount; ++i) asked.answerHeaders[i].present = false;
    // The system takes signed numbers: 0xFFFFFFFF would turn into -1, and is limited to 2147483647
    // instead.
    const int timeout = static_cast<int>(std::min<uint32_t>(asked.timeoutMilliseconds, 0x7FFFFFFF));
    // Session, connection and request are declared in this order so that they are closed in
    // reverse, each before the one it was opened from.
    InternetHandle session(WinHttpOpen(u"ZVLeitor", accessTypeNoProxy, nullptr, nullptr, 0));
    if (!session || !WinHttpSetTimeouts(session.get(), timeout, timeout, timeout, timeout))
        return failed();
    const std::u16string host = wideOf(asked.host), verb = wideOf(asked.method),
                         target = wideOf(asked.target);
    InternetHandle connection(WinHttpConnect(session.get(), host.c_str(), asked.port, 0));
    if (!connection) return failed();
    const DWORD flags = asked.scheme == HttpScheme::https ? flagSecure : 0;
    InternetHandle request(WinHttpOpenRequest(connection.get(), verb.c_str(), target.c_str(),
                                              nullptr, nullptr, nullptr, flags));
    if (!request) return failed();
    // The wait for the answer's headers has a limit of its own where the
    // system knows it (Wine's waits for ever without it); older ones refuse it.
    DWORD responseTimeout = static_cast<DWORD>(timeout);
    WinHttpSetOption(request.get(), optionReceiveResponseTimeout, &responseTimeout,
                     sizeof responseTimeout);
    return exchange(request.get(), asked, status);
}

}  // namespace platform
