/*
 * Gathers a user and password from a file or from environment variables, then decides whether they
 * may be sent to a given host. A named file passes through a privacy check, a bounded read and a
 * strict parse, and a failure at one stage stops the rest with a message in *why. Results are
 * built in local copies and handed over at the end, so a false return leaves the caller's
 * credentials unchanged.
 */
#include "desk/clickhouse_credentials.h"

#include <cstdio>
#include <cstdlib>

#include "common/error_words.h"

namespace {

constexpr size_t mostFileBytes = 4096;

bool readSmallFile(const char* path, std::string* text) {
    std::FILE* stream = platform::openStream(path, "rb");
    if (!stream) return false;
    // The extra byte tells a file at the limit from a longer one: 4096 bytes read is accepted,
    // 4097 means there is too much.
    char buffer[mostFileBytes + 1];
    const size_t read = std::fread(buffer, 1, sizeof buffer, stream);
    std::fclose(stream);
    text->assign(buffer, read);
    if (read <= mostFileBytes) return true;
    // readCredentialFile words its message from lastError, so this case has to set one itself.
    platform::setLastError(platform::errorFileTooLarge);
    return false;
}

bool parseCredentialLines(const std::string& text, ClickHouseCredentials* credentials) {
    ClickHouseCredentials parsed;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Without a final line feed this lands one past the size, which also ends the loop.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // rfind from position 0 can match only at the start, so this is a prefix test. The rest is
        // kept as it stands, further equals signs and spaces included.
        if (line.rfind("user=", 0) == 0) {
            parsed.user = line.substr(5);
        } else if (line.rfind("password=", 0) == 0) {
            parsed.password = line.substr(9);
        } else {
            return false;
        }
    }
    // A user without a password is accepted; a password alone, or a file of comments, is not.
    if (!parsed.given()) return false;
    *credentials = parsed;
    return true;
}

bool readCredentialFile(const char* nativePath, ClickHouseCredentials* credentials,
                        std::string* why) {
    const std::string where =
        "o arquivo de credenciais do ClickHouse (ZVLEITOR_CLICKHOUSE_CREDENTIALS)";
    char path[platform::pathCapacity];
    platform::FilePrivacy privacy;
    if (!platform::pathFromArgument(nativePath, path, sizeof path) ||
        !platform::filePrivacy(path, &privacy)) {
        *why = where + " n\xE3o pode ser lido: " + errorWords(platform::lastError());
        return false;
    }
    if (privacy != platform::FilePrivacy::userOnly) {
        *why =
            where + " pode ser lido por outros usu\xE1rios: deixe-o s\xF3 para o seu (chmod 600)";
        return false;
    }
    std::string text;
    if (!readSmallFile(path, &text)) {
        *why = where + " n\xE3o pode ser lido: " + errorWords(platform::lastError());
        return false;
    }
    if (!parseCredentialLines(text, credentials)) {
        *why = where + " deve ter as linhas user=NOME e password=SENHA";
        return false;
    }
    return true;
}

bool hasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

CredentialSources credentialSourcesFromEnvironment() {
    CredentialSources sources;
    // These pointers belong to the environment and are not copied here, so changing the variables
    // later may invalidate them.
    sources.user = std::getenv("ZVLEITOR_CLICKHOUSE_USER");
    sources.password = std::getenv("ZVLEITOR_CLICKHOUSE_PASSWORD");
    sources.file = std::getenv("ZVLEITOR_CLICKHOUSE_CREDENTIALS");
    return sources;
}

bool loadClickHouseCredentials(const CredentialSources& sources, ClickHouseCredentials* credentials,
                               std::string* why) {
    ClickHouseCredentials loaded;
    // An empty file variable counts as unset. Once a file is named, its failure is final: the
    // other two variables are not tried instead.
    if (sources.file && *sources.file) {
        if (!readCredentialFile(sources.file, &loaded, why)) return false;
    } else {
        loaded.user = sources.user ? sources.user : "";
        loaded.password = sources.password ? sources.password : "";
        // With both variables unset the call succeeds with empty credentials; a password without a
        // user is reported, not dropped.
        if (!loaded.given() && !loaded.password.empty()) {
            *why = "ZVLEITOR_CLICKHOUSE_PASSWORD sem ZVLEITOR_CLICKHOUSE_USER";
            return false;
        }
    }
    // A line break would end the header that carries the value.
    if (hasLineBreak(loaded.user) || hasLineBreak(loaded.password)) {
        *why = "o usu\xE1rio ou a senha do ClickHouse tem uma quebra de linha";
        return false;
    }
    *credentials = loaded;
    return true;
}

bool credentialsMayTravel(const ClickHouseTarget& target, const ClickHouseCredentials& credentials,
                          std::string* why) {
    if (!credentials.given() || target.scheme == platform::HttpScheme::https ||
        isLoopbackHost(target.host))
        return true;
    *why =
        "a senha do ClickHouse s\xF3 vai por https (clickhouse+https://) ou para este "
        "computador (127.0.0.1, localhost): recusado o envio para " +
        target.host;
    return false;
}
