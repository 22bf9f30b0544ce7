/*
 * Writes a finished page to disk, and works out where it goes when no path is given. Without
 * permission to replace, the page is created directly under its own name and an existing file is
 * reported as such. With permission, it is first written whole to a temporary file beside the
 * target and then moved into place. The last error is kept across clean-up, because the callers
 * here read it to tell a taken name from other failures.
 */
#include "reader/page_file.h"

#include <cstring>

#include "common/paths.h"
#include "platform/platform.h"

namespace {

// Writes the bytes into a new file; a file that cannot be written whole goes.
bool writeNew(const char* path, const std::string& bytes) {
    // createNew makes the name check and the creation one step, so an existing file is never
    // opened or cut short.
    platform::UniqueFile file(platform::createFile(path, platform::genericWrite,
                                                   platform::shareNone, platform::createNew, 0));
    if (!file) return false;
    uint32_t done = 0;
    // A short write counts as failure. The comparison with the full size also catches a page too
    // large for the 32-bit length.
    const bool written =
        platform::writeFile(file.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), &done) &&
        done == bytes.size() && platform::flushFile(file.get());
    const bool closed = file.close();
    if (written && closed) return true;
    // Deleting could overwrite the error that writeBeside and writePageFile look at.
    const uint32_t error = platform::lastError();
    platform::deleteFile(path);
    platform::setLastError(error);
    return false;
}

// A free name beside path for the page being written; the file is made.
bool writeBeside(const char* path, const std::string& bytes, char* temporary) {
    // For "p.html" the names tried are "p.html.tmp", "p.html.tmp2" and so on up to
    // "p.html.tmp100". Only a taken name leads to the next.
    for (int number = 1; number <= 100; ++number) {
        if (!formatPath(temporary, number == 1 ? "%s.tmp" : "%s.tmp%d", path, number)) return false;
        if (writeNew(temporary, bytes)) return true;
        const uint32_t error = platform::lastError();
        if (error != platform::errorFileExists && error != platform::errorAlreadyExists)
            return false;
    }
    return false;
}

PageWriting replaceWith(const char* path, const std::string& bytes) {
    const uint32_t attributes = platform::fileAttributes(path);
    const bool there = attributes != platform::invalidFileAttributes;
    // A folder of that name is refused before anything is written.
    if (there && (attributes & platform::fileAttributeDirectory)) {
        platform::setLastError(platform::errorAccessDenied);
        return PageWriting::failed;
    }
    char temporary[pathCapacity];
    // The old page is not touched until the new one is complete, so a failed write leaves it as it
    // was.
    if (!writeBeside(path, bytes, temporary)) return PageWriting::failed;
    if ((!there || platform::deleteFile(path)) && platform::moveFile(temporary, path))
        return PageWriting::written;
    const uint32_t error = platform::lastError();
    platform::deleteFile(temporary);
    platform::setLastError(error);
    return PageWriting::failed;
}

}  // namespace

PageWriting writePageFile(const char* path, const std::string& bytes, ReplaceExisting replace) {
    if (replace == ReplaceExisting::yes) return replaceWith(path, bytes);
    if (writeNew(path, bytes)) return PageWriting::written;
    const uint32_t error = platform::lastError();
    return error == platform::errorFileExists || error == platform::errorAlreadyExists
               ? PageWriting::exists
               : PageWriting::failed;
}

bool defaultPagePath(const char* bundlePath, char* page, uint32_t capacity) {
    std::string path = bundlePath;
    const size_t folder = path.find_last_of("\\/");
    const size_t dot = path.find_last_of('.');
    // The dot must come after the last separator: in "dados.v1/pacote" it belongs to the folder,
    // and the result is "dados.v1/pacote.html".
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder)) {
        std::string extension = path.substr(dot);
        for (char& c : extension)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // "a.ZIP" gives "a.html", while "a.v2" keeps its ending and gives "a.v2.html".
        if (extension == ".zip") path.erase(dot);
    }
    path += ".html";
    if (path.size() + 1 > capacity || path.size() + 1 > pathCapacity) return false;
    std::memcpy(page, path.c_str(), path.size() + 1);
    return true;
}

// Compares the files' identities, so two spellings of one path still match. An output that cannot
// be identified gives false.
bool outputIsTheBundle(const char* outputPath, const char* bundlePath) {
    platform::FileIdentity output{}, bundle{};
    return platform::fileIdentity(outputPath, &output) &&
           platform::fileIdentity(bundlePath, &bundle) && output == bundle;
}
