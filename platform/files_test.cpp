// The file layer answers as Windows does; the same rows run against the real
// Windows calls (under Wine) and against the Linux emulation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

// Gathers every name the pattern gives into a set, so the order of the listing, which differs
// between systems, cannot matter to a test. An empty set stands for a search that found nothing or
// could not start; the last error then tells which, and it is still readable after this returns.
std::set<std::string> search(const std::string& pattern) {
    std::set<std::string> names;
    platform::FindData found;
    platform::UniqueSearch handle(pattern.c_str(), &found);
    if (!handle) return names;
    // The constructor already filled found with the first entry, so it is inserted before next is
    // asked; a plain while loop would lose that name.
    do names.insert(found.name);
    while (handle.next(&found));
    return names;
}

// Each row is searched in one folder holding six files and a subfolder, so an expected set also
// says which of those names the pattern must leave out.
TEST(FileSearch, WildcardRules) {
    TestMachine machine;
    for (const char* name :
         {"srv_160125.log", "x_160125_2.txt", "NODOT", "Mixed.LOG", "a.b.c", "ab"})
        machine.writeFile(machine.path("f\\" + std::string(name)), "x");
    machine.makeFolder(machine.path("f\\sub"));
    std::string f = machine.path("f\\");
    // The less obvious rows: ".*" also matches a name with no dot at all (nodot.* finds NODOT), a
    // final dot asks for no extension (ab. finds ab), "?" takes the one-character entry "." but
    // not "..", and a star may run over earlier dots (*.c finds a.b.c). Letter case does not
    // count.
    struct Case {
        const char* pattern;
        std::set<std::string> expected;
    } cases[] = {
        {"*_160125*.*", {"srv_160125.log", "x_160125_2.txt"}},
        {"*.log", {"srv_160125.log", "Mixed.LOG"}},
        {"MIXED.log", {"Mixed.LOG"}},
        {"nodot.*", {"NODOT"}},
        {"*.*",
         {".", "..", "srv_160125.log", "x_160125_2.txt", "NODOT", "Mixed.LOG", "a.b.c", "ab",
          "sub"}},
        {"a?", {"ab"}},
        {"?", {"."}},
        {"*.c", {"a.b.c"}},
        {"ab.", {"ab"}},
        {"none*", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(search(f + c.pattern), c.expected) << c.pattern;
    // Wine ignores a pattern's final '.', so its "*." lists every name; Windows
    // and the Linux layer list the names without an extension.
    if (*platform::programSuffix == '\0') {
        // The entries "." and ".." and the folder sub count as names without an extension, so they
        // come back beside NODOT and ab.
        EXPECT_EQ(search(f + "*."), (std::set<std::string>{".", "..", "NODOT", "ab", "sub"}));
    }
    // A doubled separator counts as one, and forward slashes separate too.
    EXPECT_EQ(search(machine.path("f//*.c")), (std::set<std::string>{"a.b.c"}));
    // With the folder itself missing the reason is path not found; file not found is kept for a
    // folder that exists but holds no match. The next line must read the error before any other
    // platform call can change it.
    EXPECT_EQ(search(machine.path("missing\\*")), std::set<std::string>{});
    EXPECT_EQ(platform::lastError(), platform::errorPathNotFound);
}

TEST(FileSearch, FolderAttributes) {
    TestMachine machine;
    machine.makeFolder(machine.path("sub"));
    machine.writeFile(machine.path("file.txt"), "x");
    platform::FindData found;
    // A pattern without wildcards describes the entry itself, so this returns sub and its
    // attributes, not what is inside it.
    platform::SearchHandle handle = platform::findFirstFile(machine.path("sub").c_str(), &found);
    ASSERT_NE(handle, platform::invalidSearch);
    EXPECT_TRUE(found.attributes & platform::fileAttributeDirectory);
    platform::findClose(handle);
    EXPECT_TRUE(platform::fileAttributes(machine.path("sub").c_str()) &
                platform::fileAttributeDirectory);
    EXPECT_FALSE(platform::fileAttributes(machine.path("file.txt").c_str()) &
                 platform::fileAttributeDirectory);
    // Failure is one whole value, so it is compared for equality. On Windows that value has every
    // bit set, and testing it for the directory bit would make a missing file look like a folder.
    EXPECT_EQ(platform::fileAttributes(machine.path("none").c_str()),
              platform::invalidFileAttributes);
}

TEST(Files, WindowsErrors) {
    TestMachine machine;
    std::string a = machine.path("a.txt"), b = machine.path("b.txt"), dir = machine.path("d");
    machine.writeFile(a, "alpha");
    machine.writeFile(b, "beta");
    // The last argument true refuses a target that exists, and b must still hold its old text
    // afterwards; false replaces it.
    EXPECT_FALSE(platform::copyFile(a.c_str(), b.c_str(), true));
    EXPECT_EQ(platform::lastError(), platform::errorFileExists);
    EXPECT_EQ(machine.readFile(b), "beta");
    EXPECT_TRUE(platform::copyFile(a.c_str(), b.c_str(), false));
    EXPECT_EQ(machine.readFile(b), "alpha");

    EXPECT_TRUE(platform::createDirectory(dir.c_str()));
    EXPECT_FALSE(platform::createDirectory(dir.c_str()));
    EXPECT_EQ(platform::lastError(), platform::errorAlreadyExists);
    // Only the last folder of a path is made. Here x and x\y are missing too, so nothing is
    // created and the reason is the path, not the name.
    EXPECT_FALSE(platform::createDirectory(machine.path("x\\y\\z").c_str()));
    EXPECT_EQ(platform::lastError(), platform::errorPathNotFound);

    // The pair of deletions separates the two reasons: the folder is there but the file is not,
    // then the folder is missing as well. Callers can tell the cases apart only if both systems
    // keep to this.
    EXPECT_FALSE(platform::deleteFile(machine.path("none.txt").c_str()));
    EXPECT_EQ(platform::lastError(), platform::errorFileNotFound);
    EXPECT_FALSE(platform::deleteFile(machine.path("x\\none.txt").c_str()));
    EXPECT_EQ(platform::lastError(), platform::errorPathNotFound);

    platform::FileHandle missing = platform::createFile(
        machine.path("none.txt").c_str(), platform::genericRead, 0, platform::openExisting, 0);
    EXPECT_EQ(missing, platform::invalidFile);
    EXPECT_EQ(platform::lastError(), platform::errorFileNotFound);
}

TEST(Files, ShareModeZeroKeepsOthersOut) {
    TestMachine machine;
    std::string file = machine.path("held.txt");
    machine.writeFile(file, "data");
    // Share mode 0 lets nobody else in, so the second open is refused although both ask for
    // reading only and the second one offers to share.
    platform::FileHandle holder =
        platform::createFile(file.c_str(), platform::genericRead, 0, platform::openExisting, 0);
    ASSERT_NE(holder, platform::invalidFile);
    platform::FileHandle second = platform::createFile(
        file.c_str(), platform::genericRead, platform::shareRead, platform::openExisting, 0);
    EXPECT_EQ(second, platform::invalidFile);
    EXPECT_EQ(platform::lastError(), platform::errorSharingViolation);
    // The target does not exist yet, so the sharing violation can only come from opening the
    // source that holder still keeps.
    EXPECT_FALSE(platform::copyFile(file.c_str(), machine.path("copy.txt").c_str(), true));
    EXPECT_EQ(platform::lastError(), platform::errorSharingViolation);
    // The same open that failed above succeeds once the holder is closed, which shows that the
    // handle was the cause and that closing releases the hold.
    EXPECT_TRUE(platform::closeFile(holder));
    second = platform::createFile(file.c_str(), platform::genericRead, platform::shareRead,
                                  platform::openExisting, 0);
    EXPECT_NE(second, platform::invalidFile);
    platform::closeFile(second);
}

TEST(Files, ReadWriteSeekAndSize) {
    TestMachine machine;
    std::string file = machine.path("rw.bin");
    // The file does not exist yet, so openAlways creates it. Share mode 0 is used here and for the
    // next handle too, so each has to be closed before the file is opened again.
    platform::FileHandle handle =
        platform::createFile(file.c_str(), platform::genericRead | platform::genericWrite, 0,
                             platform::openAlways, platform::fileFlagWriteThrough);
    ASSERT_NE(handle, platform::invalidFile);
    uint32_t done = 0;
    EXPECT_TRUE(platform::writeFile(handle, "0123456789", 10, &done));
    EXPECT_EQ(done, 10u);
    // After the write the position is 10, and a read from there would give nothing. From 4 the
    // read asks for 16 bytes and gets the 6 that are left, "456789": a short read is a success,
    // and done holds the true count.
    EXPECT_EQ(platform::setFilePointer(handle, 4, platform::fileBegin), 4u);
    char buffer[16] = {};
    EXPECT_TRUE(platform::readFile(handle, buffer, sizeof buffer, &done));
    EXPECT_EQ(std::string(buffer, done), "456789");
    EXPECT_EQ(platform::fileSize(handle), 10u);
    EXPECT_TRUE(platform::flushFile(handle));
    EXPECT_TRUE(platform::closeFile(handle));
    // OPEN_ALWAYS never truncates.
    handle = platform::createFile(file.c_str(), platform::genericWrite, 0, platform::openAlways, 0);
    EXPECT_EQ(platform::fileSize(handle), 10u);
    // The file ends where the handle stands, shorter or longer.
    EXPECT_EQ(platform::setFilePointer(handle, 4, platform::fileBegin), 4u);
    // The position decides the new end: at 4 the ten bytes are cut to "0123", and at 6, past the
    // end, the file grows by two bytes.
    EXPECT_TRUE(platform::setEndOfFile(handle));
    EXPECT_EQ(platform::fileSize(handle), 4u);
    EXPECT_EQ(platform::setFilePointer(handle, 6, platform::fileBegin), 6u);
    EXPECT_TRUE(platform::setEndOfFile(handle));
    EXPECT_EQ(platform::fileSize(handle), 6u);
    platform::closeFile(handle);
    handle = platform::createFile(file.c_str(), platform::genericRead, platform::shareRead,
                                  platform::openExisting, 0);
    EXPECT_FALSE(platform::setEndOfFile(handle));
    // Windows refuses a handle opened for reading with 5; 32-bit Wine with 87.
    const uint32_t refused = platform::lastError();
    EXPECT_TRUE(refused == platform::errorAccessDenied ||
                refused == platform::errorInvalidParameter)
        << refused;
    platform::closeFile(handle);
    // The two bytes added by growing read as zeros. The length 6 is given explicitly because a
    // string built from the literal alone would stop at the first zero, after "0123".
    EXPECT_EQ(machine.readFile(file), std::string("0123\0\0", 6));
}

TEST(Files, TextStreamsEndLinesWithCarriageReturn) {
    TestMachine machine;
    std::string file = machine.path("text.txt");
    // Mode "w" is text mode on both systems, so each line feed goes to disk as carriage return and
    // line feed; "wb" below writes the bytes as they are. The file is read back only after fclose,
    // when buffered text has reached it.
    std::FILE* stream = platform::openStream(file.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    std::fputs("a\tb\nsecond line\n", stream);
    std::fclose(stream);
    EXPECT_EQ(machine.readFile(file), "a\tb\r\nsecond line\r\n");
    stream = platform::openStream(file.c_str(), "wb");
    std::fputs("raw\n", stream);
    std::fclose(stream);
    EXPECT_EQ(machine.readFile(file), "raw\n");
    // A stream does not create the folder its file should be in: the open gives null, which a
    // caller must check before writing.
    EXPECT_EQ(platform::openStream(machine.path("none\\x.txt").c_str(), "w"), nullptr);
}

TEST(Files, ReadOnlyFilesAndCurrentFolder) {
    TestMachine machine;
    std::string file = machine.path("ro.txt");
    machine.writeFile(file, "x");
    EXPECT_TRUE(platform::canReadAndWrite(file.c_str()));
    // Taking away the owner's write permission must show up in both answers of the layer: the file
    // can no longer be opened for writing, and its attributes include read-only.
    std::filesystem::permissions(machine.native(file), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_FALSE(platform::canReadAndWrite(file.c_str()));
    EXPECT_TRUE(platform::fileAttributes(file.c_str()) & platform::fileAttributeReadOnly);
    // A missing file answers false as well, so false alone does not mean that the file is
    // read-only.
    EXPECT_FALSE(platform::canReadAndWrite(machine.path("none.txt").c_str()));

    // The relative name at the end is looked up in the current folder, so the test folder has to
    // become current first. The name is also spelled in capitals, and finds ro.txt all the same.
    machine.makeCurrent();
    char current[platform::pathCapacity];
    ASSERT_GT(platform::currentDirectory(current, sizeof current), 0u);
    EXPECT_EQ(std::string(current), machine.root());
    // A name without a folder is in the current folder.
    EXPECT_TRUE(platform::fileAttributes("RO.TXT") & platform::fileAttributeReadOnly);
}

}  // namespace

namespace {

TEST(FileSearch, NamesDifferingOnlyInCaseAreAllListed) {
    if (*platform::programSuffix != '\0') GTEST_SKIP() << "Windows folders cannot hold both names";
    TestMachine machine;
    machine.writeFile(machine.path("a.txt"), "lower");
    // Written by a plain stream with the native path, so that Linux creates a second file beside
    // a.txt. The search must list both and not merge names that are equal without regard to case.
    std::ofstream(machine.nativeRoot() + "/A.txt") << "upper";
    EXPECT_EQ(search(machine.path("*.txt")), (std::set<std::string>{"a.txt", "A.txt"}));
}

// Decided by the build and not by asking the running system: a program suffix that is not empty
// means the Windows build.
bool isWine() {
    // The Windows build's tests run under Wine, whose links are Linux symlinks.
    return *platform::programSuffix != '\0';
}

TEST(Links, SeenAsLinksAndRemovedAsLinks) {
    TestMachine machine;
    machine.writeFile(machine.path("target\\keep.txt"), "keep");
    machine.makeLink(machine.path("f\\link"), machine.path("target"));
    uint32_t attributes = platform::fileAttributes(machine.path("f\\link").c_str());
    // Both bits are masked out and compared together, so a link to a folder has to be marked as
    // link and as folder; a test for either bit alone would pass with the other one missing. Code
    // that walks folders needs both to know it must not go in.
    EXPECT_EQ(attributes & (platform::fileAttributeReparsePoint | platform::fileAttributeDirectory),
              platform::fileAttributeReparsePoint | platform::fileAttributeDirectory);
    platform::FindData found;
    platform::SearchHandle search =
        platform::findFirstFile(machine.path("f\\link").c_str(), &found);
    ASSERT_NE(search, platform::invalidSearch);
    platform::findClose(search);
    EXPECT_TRUE(found.attributes & platform::fileAttributeReparsePoint);
    // Wine 8 cannot remove a link to a folder; Windows and Linux remove the link only.
    if (!isWine()) {
        // Removal succeeds although the target folder is not empty, because the link itself is
        // removed and not what it leads to. The check after the block confirms that the target's
        // file is still there.
        EXPECT_TRUE(platform::removeDirectory(machine.path("f\\link").c_str()));
        EXPECT_FALSE(machine.exists(machine.path("f\\link")));
    }
    EXPECT_EQ(machine.readFile(machine.path("target\\keep.txt")), "keep");
}

TEST(Links, LinkToAFileIsALinkOnLinux) {
    // Wine shows a Linux symlink to a file as the file itself.
    if (isWine()) GTEST_SKIP() << "Wine presents file links as plain files";
    TestMachine machine;
    machine.writeFile(machine.path("target.txt"), "keep");
    machine.makeLink(machine.path("link.txt"), machine.path("target.txt"));
    // The whole value is compared here: a link to a file has the link bit and no other, above all
    // not the directory bit.
    EXPECT_EQ(platform::fileAttributes(machine.path("link.txt").c_str()),
              uint32_t{platform::fileAttributeReparsePoint});
    EXPECT_TRUE(platform::deleteFile(machine.path("link.txt").c_str()));
    EXPECT_EQ(machine.readFile(machine.path("target.txt")), "keep");
}

TEST(Files, DeleteOnCloseHoldsOthersOutThenGoes) {
    TestMachine machine;
    const std::string lock = machine.path("run.lock");
    const uint32_t access = platform::genericRead | platform::genericWrite;
    platform::FileHandle first =
        platform::createFile(lock.c_str(), access, platform::shareNone, platform::openAlways,
                             platform::fileFlagDeleteOnClose);
    ASSERT_NE(first, platform::invalidFile);
    // Opened with the same flags as the first, delete-on-close included. The attempt is refused,
    // and the refused open must not take the file with it: the name has to stay until the first
    // holder closes.
    platform::FileHandle second =
        platform::createFile(lock.c_str(), access, platform::shareNone, platform::openAlways,
                             platform::fileFlagDeleteOnClose);
    EXPECT_EQ(second, platform::invalidFile);
    EXPECT_EQ(platform::lastError(), platform::errorSharingViolation);
    EXPECT_TRUE(machine.exists(lock));
    platform::closeFile(first);
    EXPECT_FALSE(machine.exists(lock));
    // A file left by a run that died is taken over, and goes with the new holder.
    machine.writeFile(lock, "");
    // openAlways is what makes the takeover work: it creates the lock when there is none and opens
    // a leftover one. What keeps others out is the open handle, not the presence of the file.
    platform::FileHandle third =
        platform::createFile(lock.c_str(), access, platform::shareNone, platform::openAlways,
                             platform::fileFlagDeleteOnClose);
    ASSERT_NE(third, platform::invalidFile);
    platform::closeFile(third);
    EXPECT_FALSE(machine.exists(lock));
}

TEST(Files, ReadOnlyAttributeSetAndCleared) {
    TestMachine machine;
    const std::string file = machine.path("copy.log");
    machine.writeFile(file, "x");
    ASSERT_TRUE(platform::setFileAttributes(file.c_str(), platform::fileAttributeReadOnly));
    EXPECT_TRUE(platform::fileAttributes(file.c_str()) & platform::fileAttributeReadOnly);
    // Read-only protects the file from deletion too, so the attribute has to be cleared before the
    // last deletion can succeed.
    EXPECT_FALSE(platform::deleteFile(file.c_str()));
    ASSERT_TRUE(platform::setFileAttributes(file.c_str(), platform::fileAttributeNormal));
    EXPECT_FALSE(platform::fileAttributes(file.c_str()) & platform::fileAttributeReadOnly);
    EXPECT_TRUE(platform::deleteFile(file.c_str()));
}

// A Linux name that is not UTF-8 (a Windows-1252 byte written by another
// program) is listed with one '?' for that byte; Windows names are never so.
TEST(FileSearch, NameThatIsNotUtf8IsListed) {
    if (*platform::programSuffix != '\0') GTEST_SKIP() << "only Linux names can be invalid UTF-8";
    TestMachine machine;
    // The byte E9 followed by a dot is no valid UTF-8 sequence, so it cannot be converted; the
    // file has to be listed nevertheless, since a skipped name would be a file silently left out.
    std::ofstream(machine.nativeRoot() + "/caf\xE9.txt") << "x";
    std::ofstream(machine.nativeRoot() + "/S\xC3\xA3o.txt") << "x";
    // The valid name shows the normal conversion: the two UTF-8 bytes C3 A3 come back as the
    // single Windows-1252 byte E3, while the byte that could not be read becomes one '?'.
    EXPECT_EQ(search(machine.path("*.txt")), (std::set<std::string>{"caf?.txt", "S\xE3o.txt"}));
}

// What a copy's filter is told at the end: whether the source grew while it
// was read, as a log the product writes to does. The filter appends to the
// source itself after the first buffer, as the writer would.
struct GrowingSource {
    // The path as the host system spells it, since the filter opens it with a plain stream. Empty
    // means that the source is left alone.
    std::string nativePath;
    bool appended = false;
    // What the latest call of the filter was told. It starts as more, so a copy that left out its
    // closing call would fail the checks.
    platform::CopyEnd end = platform::CopyEnd::more;
};

// Holds nothing back: it returns the full size on each call, so the text is copied unchanged. Only
// the first call appends, and by then the copy has already noted the source's starting size.
size_t appendOnce(void* context, char*, size_t size, platform::CopyEnd end) {
    GrowingSource& source = *static_cast<GrowingSource*>(context);
    source.end = end;
    if (!source.nativePath.empty() && !source.appended) {
        std::ofstream(source.nativePath, std::ios::binary | std::ios::app) << "1";
        source.appended = true;
    }
    return size;
}

TEST(Files, CopyThroughFilterSaysWhetherTheSourceGrew) {
    TestMachine machine;
    const std::string source = machine.path("caixa.log");
    // Longer than the copy's buffer of 65536 bytes, so at least two reads are needed and the
    // append made after the first one falls in the middle of the copy.
    machine.writeFile(source, std::string(100000, '.') + "pan=411111111111111");
    uint64_t written = 0;

    // With an empty path nothing is appended: the size at the start, the bytes read and the size
    // at the end agree, and the closing call gets last. This copy has to come first, because the
    // second one changes the source.
    GrowingSource still;
    ASSERT_TRUE(platform::copyFileThrough(source.c_str(), machine.path("still.log").c_str(),
                                          {&still, appendOnce, 0}, &written));
    EXPECT_EQ(still.end, platform::CopyEnd::last);

    // The filter adds one byte, so the size at the end is one more than at the start and the
    // closing call gets lastGrown.
    GrowingSource growing{machine.native(source)};
    ASSERT_TRUE(platform::copyFileThrough(source.c_str(), machine.path("grown.log").c_str(),
                                          {&growing, appendOnce, 0}, &written));
    EXPECT_TRUE(growing.appended);
    EXPECT_EQ(growing.end, platform::CopyEnd::lastGrown);
}

// A filter that holds back more than it said it would fails the copy rather
// than leave no room to read the rest and end the copy short.
TEST(Files, CopyThroughAFilterHoldingTooMuchFails) {
    TestMachine machine;
    const std::string source = machine.path("caixa.log");
    machine.writeFile(source, std::string(200000, '0'));
    uint64_t written = 0;
    // Passes nothing until the closing call. After the first read everything read is still held,
    // far above the 1024 declared below, and the copy stops with invalid parameter. Without that
    // check a full buffer would leave room for 0 bytes, and the empty read would be taken for the
    // end of the source.
    const auto holdsAll = [](void*, char*, size_t size, platform::CopyEnd end) -> size_t {
        return end == platform::CopyEnd::more ? 0 : size;
    };
    EXPECT_FALSE(platform::copyFileThrough(source.c_str(), machine.path("copy.log").c_str(),
                                           {nullptr, holdsAll, 1024}, &written));
    EXPECT_EQ(platform::lastError(), platform::errorInvalidParameter);
    // A failed copy leaves no target behind, so a part of a file cannot be mistaken for the whole.
    EXPECT_FALSE(machine.exists(machine.path("copy.log")));
}

// A filter is asked of every name the pattern matches, and only its names come back.
TEST(FileSearch, AFilterTakesItsNamesOnly) {
    TestMachine machine;
    for (const char* name : {"a_1.log", "b_2.log", "c_3.txt"})
        machine.writeFile(machine.path("f\\" + std::string(name)), "x");
    // The filter and the pattern must both agree: b_2.log fits the pattern but is refused here,
    // c_3.txt would be accepted here but does not fit the pattern, and only a_1.log passes both.
    const platform::NameFilter odd = {
        nullptr, [](const void*, const char* name) { return name[0] == 'a' || name[0] == 'c'; }};
    std::set<std::string> names;
    platform::FindData found;
    {
        platform::UniqueSearch search(machine.path("f\\*.log").c_str(), &found, &odd);
        ASSERT_TRUE(search);
        do names.insert(found.name);
        while (search.next(&found));
    }
    EXPECT_EQ(names, (std::set<std::string>{"a_1.log"}));
    const platform::NameFilter none = {nullptr, [](const void*, const char*) { return false; }};
    // The pattern also matches "." and "..", so the filter is asked about those too. When it
    // refuses everything, the search fails at once with the same error as a pattern without a
    // match.
    platform::UniqueSearch nothing(machine.path("f\\*").c_str(), &found, &none);
    EXPECT_FALSE(nothing);
    EXPECT_EQ(platform::lastError(), platform::errorFileNotFound);
}

size_t passAll(void*, char*, size_t size, platform::CopyEnd) {
    return size;
}

// Copies and deletions may name a file as an entry of a folder held open;
// they answer as the same calls by path do.
TEST(Files, EntriesOfAFolderHeldOpen) {
    TestMachine machine;
    machine.writeFile(machine.path("from\\Caixa.log"), "caixa");
    machine.makeFolder(machine.path("to"));
    platform::UniqueFolder from(machine.path("from").c_str());
    platform::UniqueFolder to(machine.path("to").c_str());
    ASSERT_TRUE(from && to);
    const std::string source = machine.path("from\\Caixa.log");
    const std::string copy = machine.path("to\\Caixa.log");
    uint64_t written = 0;
    // Each side gives the full path, the open folder and the name inside that folder. The name
    // must be the path's last part, so that both describe the same file.
    ASSERT_TRUE(platform::copyFileThrough({source.c_str(), from.get(), "Caixa.log"},
                                          {copy.c_str(), to.get(), "Caixa.log"},
                                          {nullptr, passAll, 0}, &written));
    EXPECT_EQ(machine.readFile(copy), "caixa");
    EXPECT_EQ(written, 5u);
    // A name in another case than the folder's is found as by its path.
    const std::string other = machine.path("to\\other.log");
    const std::string upper = machine.path("from\\CAIXA.LOG");
    EXPECT_TRUE(platform::copyFileThrough({upper.c_str(), from.get(), "CAIXA.LOG"},
                                          {other.c_str(), to.get(), "other.log"},
                                          {nullptr, passAll, 0}, &written));
    // The first copy again: its target exists by now, and this kind of copy refuses to overwrite,
    // with the error copyFile gives by path.
    EXPECT_FALSE(platform::copyFileThrough({source.c_str(), from.get(), "Caixa.log"},
                                           {copy.c_str(), to.get(), "Caixa.log"},
                                           {nullptr, passAll, 0}, &written));
    EXPECT_EQ(platform::lastError(), platform::errorFileExists);

    // Deleted by what the folder's search said of them: a read-only one stays.
    ASSERT_TRUE(platform::setFileAttributes(other.c_str(), platform::fileAttributeReadOnly));
    platform::FindData found;
    {
        platform::UniqueSearch search(machine.path("to\\*.log").c_str(), &found);
        ASSERT_TRUE(search);
        // Entries are deleted while the search that lists them is still open, and the listing must
        // go on to the next one regardless.
        do {
            const std::string path = machine.path("to\\" + std::string(found.name));
            const bool readOnly = found.attributes & platform::fileAttributeReadOnly;
            // The deletion is given the attributes the search found. Caixa.log goes, while
            // other.log, made read-only above, is refused with access denied, as it would be by
            // its path.
            EXPECT_EQ(platform::deleteFile({path.c_str(), to.get(), found}), !readOnly)
                << found.name;
            if (readOnly) {
                EXPECT_EQ(platform::lastError(), platform::errorAccessDenied);
            }
        } while (search.next(&found));
    }
    EXPECT_EQ(search(machine.path("to\\*")), (std::set<std::string>{".", "..", "other.log"}));
    EXPECT_EQ(machine.readFile(source), "caixa");

    EXPECT_EQ(platform::openFolder(machine.path("none").c_str()), nullptr);
    EXPECT_EQ(platform::lastError(), platform::errorPathNotFound);
    // A path that exists but is a file gets its own error, different from the one for a missing
    // folder above. Both give null, so there is nothing to close.
    EXPECT_EQ(platform::openFolder(source.c_str()), nullptr);
    EXPECT_EQ(platform::lastError(), platform::errorDirectory);
    // Made writable again at the end, because a read-only file cannot be deleted.
    platform::setFileAttributes(other.c_str(), platform::fileAttributeNormal);
}

}  // namespace

namespace {

// Creates the file when it is missing and shares it with nobody, so a second call for the same
// path works as a probe: it fails as long as another handle is open. The raw handle belongs to the
// caller.
platform::FileHandle openExclusive(const std::string& path) {
    return platform::createFile(path.c_str(), platform::genericRead | platform::genericWrite,
                                platform::shareNone, platform::openAlways, 0);
}

}  // namespace

TEST(Handles, FileClosesWhenItsOwnerGoesAndKeepsTheLastError) {
    TestMachine machine;
    const std::string path = machine.path("held.txt");
    {
        platform::UniqueFile held(openExclusive(path));
        ASSERT_TRUE(held);
        // The probe sits in a temporary owner, so if it did succeed its handle would be closed at
        // the end of the statement and not disturb the later checks.
        EXPECT_FALSE(platform::UniqueFile(openExclusive(path)).valid());
        EXPECT_EQ(platform::lastError(), platform::errorSharingViolation);
        // Moving hands the one handle over: the moved-from owner closes nothing.
        platform::UniqueFile moved(std::move(held));
        EXPECT_FALSE(held.valid());
        EXPECT_TRUE(moved.valid());
        // Set just before the scope ends, where the owner closes its handle. A close that touched
        // the last error would replace this value.
        platform::setLastError(platform::errorDiskFull);
    }
    // The failure a caller reports outlives the handle's close.
    EXPECT_EQ(platform::lastError(), platform::errorDiskFull);
    platform::UniqueFile again(openExclusive(path));
    ASSERT_TRUE(again);
    platform::UniqueFile other(openExclusive(machine.path("other.txt")));
    ASSERT_TRUE(other);
    again = std::move(other);  // the first is closed by the assignment
    // This open works only because the assignment closed the handle that again held before; from
    // there on again owns other.txt.
    EXPECT_TRUE(platform::UniqueFile(openExclusive(path)).valid());
    EXPECT_TRUE(again.close());
    EXPECT_FALSE(again.valid());
    // After a close the owner is empty. A second close fails with invalid handle and does not pass
    // an old handle on, which by then could belong to another file.
    EXPECT_FALSE(again.close());
    EXPECT_EQ(platform::lastError(), platform::errorInvalidHandle);
}

TEST(Handles, ReleasedFileStaysOpen) {
    TestMachine machine;
    const std::string path = machine.path("kept.txt");
    platform::FileHandle raw;
    {
        platform::UniqueFile owner(openExclusive(path));
        // release hands the handle out and leaves the owner empty, so the end of the scope closes
        // nothing. The probe below is still refused, and raw has to be closed by hand.
        raw = owner.release();
    }
    EXPECT_FALSE(platform::UniqueFile(openExclusive(path)).valid());
    EXPECT_TRUE(platform::closeFile(raw));
}

TEST(Handles, SearchListsEveryEntryAndEndsWithNoMoreFiles) {
    TestMachine machine;
    for (const char* name : {"a.log", "b.log", "c.log"})
        machine.writeFile(machine.path(std::string("s\\") + name), "x");
    platform::FindData found;
    platform::UniqueSearch search(machine.path("s\\*.log").c_str(), &found);
    ASSERT_TRUE(search);
    // The first name comes from the constructor, so the set starts with it and the loop adds the
    // rest.
    std::set<std::string> names{found.name};
    while (search.next(&found)) names.insert(found.name);
    // next returns false both at the end and on a failure; only this error says that the listing
    // is complete. It has to be read before the next search replaces it.
    EXPECT_EQ(platform::lastError(), platform::errorNoMoreFiles);
    EXPECT_EQ(names, (std::set<std::string>{"a.log", "b.log", "c.log"}));

    platform::UniqueSearch none(machine.path("s\\*.txt").c_str(), &found);
    EXPECT_FALSE(none);
    EXPECT_EQ(platform::lastError(), platform::errorFileNotFound);
    // Asking an owner that holds no search is an error of its own, invalid handle, and must not
    // look like the normal end of a listing.
    EXPECT_FALSE(none.next(&found));
    EXPECT_EQ(platform::lastError(), platform::errorInvalidHandle);
    platform::UniqueSearch taken(std::move(search));
    EXPECT_FALSE(search.valid());
    EXPECT_TRUE(taken.valid());
}

TEST(Files, FailedStreamOpenKeepsItsOwnReason) {
    TestMachine machine;
    const std::string held = machine.path("held.txt");
    machine.writeFile(held, "x");
    platform::UniqueFile holder(platform::createFile(
        held.c_str(), platform::genericRead, platform::shareNone, platform::openExisting, 0));
    ASSERT_TRUE(holder);
    struct Case {
        std::string path;
        const char* mode;
        uint32_t error;
    } cases[] = {
        {machine.path("none.txt"), "rb", platform::errorFileNotFound},
        {machine.path("none\\x.txt"), "wb", platform::errorPathNotFound},
        {held, "rb", platform::errorSharingViolation},
    };
    for (const Case& c : cases) {
        // Opened before the failure it has to outlast: the fclose further down must come between
        // the failed open and the reading of its reason.
        std::FILE* other = platform::openStream(machine.path("other.txt").c_str(), "wb");
        ASSERT_NE(other, nullptr);
        // Cleared for each row, so an error left by the row before cannot pass for this one's.
        platform::setLastError(platform::errorSuccess);
        EXPECT_EQ(platform::openStream(c.path.c_str(), c.mode), nullptr);
        // A close between the failure and its report changes errno, not the reason.
        std::fclose(other);
        EXPECT_EQ(platform::lastError(), c.error) << c.path;
    }
}

TEST(Files, InfoOfAFileAFolderAndWhatIsMissing) {
    TestMachine machine;
    const std::string file = machine.path("f\\data.txt");
    machine.writeFile(file, "hello");
    platform::FileInfo info{};
    ASSERT_TRUE(platform::fileInfo(file.c_str(), &info));
    EXPECT_FALSE(info.attributes & platform::fileAttributeDirectory);
    EXPECT_EQ(info.size, 5u);
    // The same time of last write as the folder's listing gives.
    platform::FindData found;
    ASSERT_TRUE(platform::UniqueSearch(file.c_str(), &found));
    EXPECT_EQ(info.lastWriteTime, found.lastWriteTime);
    // Both are seconds since 1970. A day is a generous margin for clocks and time zones, yet a
    // value in another unit or counted from another year would miss it by far.
    EXPECT_LT(std::abs(info.lastWriteTime - static_cast<int64_t>(std::time(nullptr))), 86400);

    // info still holds the file's size 5 from above, so the 0 expected below shows that a folder's
    // size is really written and not just left as it was.
    ASSERT_TRUE(platform::fileInfo(machine.path("f").c_str(), &info));
    EXPECT_TRUE(info.attributes & platform::fileAttributeDirectory);
    EXPECT_EQ(info.size, 0u);

    EXPECT_FALSE(platform::fileInfo(machine.path("f\\none.txt").c_str(), &info));
    EXPECT_EQ(platform::lastError(), platform::errorFileNotFound);
    EXPECT_FALSE(platform::fileInfo(machine.path("none\\data.txt").c_str(), &info));
    EXPECT_EQ(platform::lastError(), platform::errorPathNotFound);
}

TEST(Files, IdentityIsTheFileNotItsSpelling) {
    TestMachine machine;
    const std::string file = machine.path("f\\data.txt");
    machine.writeFile(file, "hello");
    // The same content and length as data.txt, so an identity drawn from either would wrongly call
    // the two files equal.
    machine.writeFile(machine.path("f\\other.txt"), "hello");
    machine.makeFolder(machine.path("f\\sub"));
    // The same file in other letter case, by way of a subfolder and back, and with a "." in the
    // path. Comparing path texts would take each of these for a different file.
    std::vector<const char*> spellings = {"F\\DATA.TXT", "f\\sub\\..\\data.txt", "f\\.\\data.txt"};
    // Under Wine a link to a file is made by a Linux program, which hangs
    // here; the whole-program tests reach the bundle through a link there.
    if (!isWine()) {
        machine.makeLink(machine.path("link.txt"), file);
        spellings.push_back("link.txt");
    }
    platform::FileIdentity identity{}, same{};
    ASSERT_TRUE(platform::fileIdentity(file.c_str(), &identity));
    for (const char* spelling : spellings) {
        ASSERT_TRUE(platform::fileIdentity(machine.path(spelling).c_str(), &same)) << spelling;
        EXPECT_EQ(same, identity) << spelling;
    }
    ASSERT_TRUE(platform::fileIdentity(machine.path("f\\other.txt").c_str(), &same));
    EXPECT_NE(same, identity);
    EXPECT_FALSE(platform::fileIdentity(machine.path("f\\none.txt").c_str(), &same));
    EXPECT_EQ(platform::lastError(), platform::errorFileNotFound);
}

TEST(Console, AStreamThatIsAFileOrAPipeIsNoConsole) {
    // The tests' output always goes to ctest's pipes; the whole-program tests
    // show a terminal's side on Linux.
    EXPECT_FALSE(platform::isConsole(platform::ConsoleStream::output));
    EXPECT_FALSE(platform::isConsole(platform::ConsoleStream::error));
}

TEST(Files, InfoOfAFilePastFourGigabytes) {
    // Cheap only where a file may be sparse: on Linux; Wine's would be written out.
    if (*platform::programSuffix != '\0') GTEST_SKIP() << "needs a sparse file";
    TestMachine machine;
    const std::string file = machine.path("big.bin");
    machine.writeFile(file, "");
    // 5 GiB and 3 bytes, 5368709123. If only the low 32 bits were kept, the answer would be
    // 1073741827, so a lost upper half cannot go unnoticed.
    const uint64_t size = (uint64_t{5} << 30) + 3;
    std::error_code failed;
    // The form that reports through failed does not throw, so a disk that cannot hold such a file
    // leads to a skipped test and not to a failed one.
    std::filesystem::resize_file(machine.native(file), size, failed);
    if (failed) GTEST_SKIP() << "no room for a sparse file: " << failed.message();
    platform::FileInfo info{};
    ASSERT_TRUE(platform::fileInfo(file.c_str(), &info));
    EXPECT_EQ(info.size, size);
}
