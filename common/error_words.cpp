/*
 * Turns a system error number into a short Portuguese text by searching a constant table from its
 * start. A number the table lacks still gets a text that carries the number, so the result is
 * never empty. Nothing is changed or kept between calls, and the last error of the system is not
 * read here: the caller passes the number in.
 */
#include "common/error_words.h"

#include "platform/platform.h"

namespace {

// One row of the table. The array takes its length from its rows and the search walks all of it,
// so a new error needs only a new row, in any place.
struct ErrorWords {
    uint32_t error;
    // Points at a string literal, which lives as long as the program; nothing frees it.
    const char* words;
};

// The texts of the manifest and the console are plain ASCII, as the rest of them.
const ErrorWords known[] = {
    {platform::errorSuccess, "sem erro"},
    {platform::errorFileNotFound, "arquivo nao encontrado"},
    {platform::errorPathNotFound, "caminho nao encontrado"},
    {platform::errorTooManyOpenFiles, "arquivos abertos demais"},
    {platform::errorAccessDenied, "acesso negado"},
    {platform::errorInvalidHandle, "identificador de arquivo invalido"},
    {platform::errorNotEnoughMemory, "memoria insuficiente"},
    {platform::errorInvalidData, "dados invalidos"},
    {platform::errorNotSameDevice, "o destino fica em outro disco"},
    {platform::errorNoMoreFiles, "nao ha mais arquivos"},
    {platform::errorWriteProtect, "disco protegido contra gravacao"},
    {platform::errorGenFailure, "falha do dispositivo"},
    {platform::errorSharingViolation, "bloqueado por outro programa"},
    {platform::errorLockViolation, "parte do arquivo bloqueada por outro programa"},
    {platform::errorHandleEof, "fim do arquivo"},
    {platform::errorNotSupported, "operacao nao suportada"},
    {platform::errorFileExists, "o arquivo ja existe"},
    {platform::errorInvalidParameter, "parametro invalido"},
    {platform::errorDiskFull, "disco cheio"},
    {platform::errorInsufficientBuffer, "espaco de dados pequeno demais"},
    {platform::errorInvalidName, "nome invalido"},
    {platform::errorNegativeSeek, "posicao invalida no arquivo"},
    {platform::errorDirNotRoot, "nao e a raiz de um disco"},
    {platform::errorDirNotEmpty, "a pasta nao esta vazia"},
    {platform::errorBadPathname, "caminho invalido ou disco inexistente"},
    {platform::errorAlreadyExists, "ja existe"},
    {platform::errorBadExeFormat, "nao e um programa valido"},
    {platform::errorFilenameTooLong, "nome ou caminho longo demais"},
    {platform::errorFileTooLarge, "arquivo grande demais para o sistema de arquivos do disco"},
    {platform::errorMoreData, "ha mais dados"},
    {platform::errorDirectory, "nome de pasta invalido"},
    {platform::errorIoDevice, "erro de leitura ou gravacao no dispositivo"},
    {platform::errorCantResolveFilename, "o nome nao pode ser resolvido (atalho em ciclo)"},
    {platform::errorHttpTimeout, "o servidor nao respondeu a tempo"},
    {platform::errorHttpNameNotResolved, "nome do servidor nao encontrado"},
    {platform::errorHttpCancelled, "troca interrompida"},
    {platform::errorHttpCannotConnect, "conexao recusada ou servidor fora do ar"},
    {platform::errorHttpConnectionError, "a conexao caiu"},
    {platform::errorHttpInvalidServerResponse, "resposta invalida do servidor"},
    {platform::errorHttpSecureFailure, "falha de TLS (certificado ou conexao segura)"},
    {platform::errorCryptFailure, "falha da biblioteca de criptografia do sistema"},
};

}  // namespace

// Returns a string of its own, so the caller may keep or extend it without touching the table. The
// first row that matches wins, so a second row for the same number would never be reached.
std::string errorWords(uint32_t error) {
    for (const ErrorWords& each : known)
        if (each.error == error) return each.words;
    // The number is written in decimal and unsigned: a code with its high bit set, such as
    // 0x80000000, reads "erro 2147483648 do sistema", not a negative number.
    return "erro " + std::to_string(error) + " do sistema";
}
