// The Wine prefix as the machine: where its files are, how Windows paths and
// texts map onto Linux ones, and how Linux failures read as Windows errors.
// Shared by the POSIX sources of the platform layer only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

// $WINEPREFIX, or $HOME/.wine as Wine takes it.
std::string prefixRoot();

// The Linux path of a Windows path. "\" and "/" both separate and a doubled
// separator is one; "X:" is $WINEPREFIX/dosdevices/x: ("C:" falls back to
// drive_c, "Z:" to "/"); a path without a drive is relative to the current
// directory. Each component that does not exist as spelled is matched without
// regard to case against the folder's entries. Names are Windows-1252 and come
// back in UTF-8. A UNC path \\server\share\x is $WINEPREFIX/dosdevices/unc/
// server/share/x, as Wine maps it. Gives an empty text for what has no Linux
// place (a drive without its link, device paths).
std::string unixPath(const char* windowsPath);

// The Windows text of a Linux path that lies on one of the prefix's drives
// (Z: for the rest of the file system).
std::string windowsPath(const std::string& unixPath);

// A folder's entries as the listing kept for lookups without regard to case
// holds them: the Linux name, its Windows-1252 form, and that folded to lower
// case (ASCII letters, as the searches compare them). nullptr when the folder
// cannot be read (errno tells why). Valid until the next call into the layer.
struct FolderEntry {
    std::string name;
    std::string ansi;
    std::string foldedAnsi;
};
const std::vector<FolderEntry>* folderEntries(const std::string& folder);

// ASCII letters to lower case, as names are compared.
std::string foldCase(const std::string& text);

// Entries this process created or removed, so that the folder listings kept
// for lookups without regard to case stay current without reading the folder
// again. path is a Linux path as unixPath gives it.
void noteEntryAdded(const std::string& path);
void noteEntryRemoved(const std::string& path);

// Drops the listing kept of folder (a Linux path): a folder that is about to
// change many times over costs less read again once than kept current.
void forgetListing(const std::string& folder);

// Windows-1252 <-> UTF-8. Characters that 1252 cannot hold become '?'.
std::string utf8FromAnsi(const std::string& ansi);
std::string ansiFromUtf8(const std::string& utf8);

// Windows-1252 <-> UTF-16, as Wine converts a program's ANSI texts. The five
// codes 1252 leaves undefined are kept as themselves where the text goes back
// to 1252 again, and '?' otherwise; BestFit::nearest gives many characters
// outside 1252 the nearest-looking one ("A" for U+0100), as the private-
// profile functions do, where BestFit::none gives '?'.
enum class UndefinedAnsi { asItself, asQuestionMark };
enum class BestFit { none, nearest };
char16_t unitOfAnsi(unsigned char c, UndefinedAnsi undefined);
std::string ansiFromUtf16(std::u16string_view utf16, BestFit bestFit);
// UTF-8 as MultiByteToWideChar reads it: a bad or cut sequence is U+FFFD
// (and *allValid, when given, false).
std::u16string utf16FromUtf8(std::string_view utf8, bool* allValid = nullptr);

// A Linux errno as the Windows last-error number a Windows call would leave.
// existsCode is the number for EEXIST (80 for files, 183 for folders).
uint32_t windowsError(int error, uint32_t existsCode = 80);

// Sets the last error from errno and returns false, for one-line failure paths.
bool failWithErrno(uint32_t existsCode = 80);

}  // namespace platform::posix
