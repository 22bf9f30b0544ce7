#include "desk/clickhouse_url.h"

#include <charconv>

namespace {

constexpr std::string_view plainPrefix = "clickhouse://", securePrefix = "clickhouse+https://";

bool isHostName(std::string_view host) {
    if (host.empty() || host.front() == '-' || host.front() == '.') return false;
    for (char c : host)
        if (!(c == '-' || c == '.' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool isIpv6Text(std::string_view host) {
    if (host.empty()) return false;
    for (char c : host)
        if (!(c == ':' || c == '.' || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
              (c >= '0' && c <= '9')))
            return false;
    return true;
}

// "host", "host:port", "[v6]" or "[v6]:port" into the target.
bool parseAuthority(std::string_view authority, ClickHouseTarget* target) {
    std::string_view host = authority, port;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
        if (!isIpv6Text(host)) return false;
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        if (!rest.empty()) port = rest.substr(1);
        if (!rest.empty() && port.empty()) return false;
    } else {
        const size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (!isHostName(host)) return false;
    }
    target->host = std::string(host);
    if (port.empty()) return true;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (error != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
        return false;
    target->port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

bool isPlainName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool namesClickHouse(std::string_view catalogue) {
    return catalogue.starts_with(plainPrefix) || catalogue.starts_with(securePrefix);
}

bool parseClickHouseUrl(std::string_view text, ClickHouseTarget* target, std::string* why) {
    ClickHouseTarget parsed;
    std::string_view rest;
    if (text.starts_with(securePrefix)) {
        parsed.scheme = platform::HttpScheme::https;
        rest = text.substr(securePrefix.size());
    } else if (text.starts_with(plainPrefix)) {
        rest = text.substr(plainPrefix.size());
    } else {
        *why =
            "o cat\xE1logo n\xE3o \xE9 clickhouse://servidor:porta/banco nem "
            "clickhouse+https://...";
        return false;
    }
    const size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    if (authority.find('@') != std::string_view::npos) {
        *why =
            "usu\xE1rio e senha n\xE3o v\xE3o no endere\xE7o do ClickHouse: use "
            "ZVLEITOR_CLICKHOUSE_USER e ZVLEITOR_CLICKHOUSE_PASSWORD ou "
            "ZVLEITOR_CLICKHOUSE_CREDENTIALS";
        return false;
    }
    if (!parseAuthority(authority, &parsed)) {
        *why = "servidor ou porta inv\xE1lidos no endere\xE7o do ClickHouse";
        return false;
    }
    const std::string_view database =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (!isPlainName(database)) {
        *why = "o endere\xE7o do ClickHouse termina no nome do banco (letras, d\xEDgitos e _)";
        return false;
    }
    parsed.database = std::string(database);
    if (parsed.port == 0) parsed.port = parsed.scheme == platform::HttpScheme::https ? 8443 : 8123;
    *target = parsed;
    return true;
}

bool isLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    if (!host.starts_with("127.")) return false;
    int parts = 0;
    for (size_t at = 0; at <= host.size(); ++parts) {
        const size_t dot = std::min(host.find('.', at), host.size());
        unsigned value = 0;
        const auto [end, error] = std::from_chars(host.data() + at, host.data() + dot, value);
        if (error != std::errc() || end != host.data() + dot || value > 255) return false;
        at = dot + 1;
    }
    return parts == 4;
}
