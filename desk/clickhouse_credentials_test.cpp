/*
 * Checks where credentials are taken from, which inputs are refused and which hosts they may be
 * sent to. The first tests hand over sources and targets built in memory, while the CredentialFile
 * fixture writes real files and sets their permissions. Refusals of inputs that contain the sample
 * password mostly also check that the message does not repeat it, so new error texts have to keep
 * to that.
 */
#include "desk/clickhouse_credentials.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_machine.h"

namespace {

// Only scheme and host matter to credentialsMayTravel; port and database just complete the target.
ClickHouseTarget targetAt(platform::HttpScheme scheme, const char* host) {
    ClickHouseTarget target;
    target.scheme = scheme;
    target.host = host;
    target.port = 8123;
    target.database = "desk";
    return target;
}

TEST(ClickHouseCredentials, ComeFromTheVariables) {
    CredentialSources sources;
    ClickHouseCredentials credentials;
    std::string why;
    // No variable set is a success without credentials, not an error.
    ASSERT_TRUE(loadClickHouseCredentials(sources, &credentials, &why));
    EXPECT_FALSE(credentials.given());

    sources.user = "desk";
    sources.password = "s3gredo";
    ASSERT_TRUE(loadClickHouseCredentials(sources, &credentials, &why));
    EXPECT_EQ("desk", credentials.user);
    EXPECT_EQ("s3gredo", credentials.password);

    // A line break would start a header of its own.
    sources.password = "s3gredo\r\nX-Other: 1";
    EXPECT_FALSE(loadClickHouseCredentials(sources, &credentials, &why));
    EXPECT_EQ(std::string::npos, why.find("s3gredo")) << why;

    // A password without a user has to fail instead of being ignored.
    sources.user = nullptr;
    sources.password = "s3gredo";
    EXPECT_FALSE(loadClickHouseCredentials(sources, &credentials, &why));
}

TEST(ClickHouseCredentials, TravelOnlyOverHttpsOrToThisComputer) {
    ClickHouseCredentials credentials{"desk", "s3gredo"};
    std::string why;
    EXPECT_TRUE(
        credentialsMayTravel(targetAt(platform::HttpScheme::http, "127.0.0.1"), credentials, &why));
    EXPECT_TRUE(
        credentialsMayTravel(targetAt(platform::HttpScheme::http, "localhost"), credentials, &why));
    EXPECT_TRUE(credentialsMayTravel(targetAt(platform::HttpScheme::https, "ch.example.com"),
                                     credentials, &why));
    EXPECT_FALSE(credentialsMayTravel(targetAt(platform::HttpScheme::http, "ch.example.com"),
                                      credentials, &why));
    EXPECT_NE(std::string::npos, why.find("https")) << why;
    EXPECT_EQ(std::string::npos, why.find("s3gredo")) << why;
    // Without credentials there is nothing to keep safe.
    EXPECT_TRUE(
        credentialsMayTravel(targetAt(platform::HttpScheme::http, "ch.example.com"), {}, &why));
}

// write leaves the system path in native_, and load passes a path as the file source, so a test
// can write one file and load another.
class CredentialFile : public ::testing::Test {
  protected:
    // The file as ZVLEITOR_CLICKHOUSE_CREDENTIALS names it: the system's own path.
    std::string write(const std::string& text) {
        const std::string path = machine_.path("credenciais.txt");
        machine_.writeFile(path, text);
        native_ = machine_.native(path);
        // This replaces the whole mode with owner read and write, so the privacy check passes and
        // the test reaches the parser, whatever mode the file was created with.
        std::filesystem::permissions(
            native_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return native_;
    }
    bool load(const std::string& path, ClickHouseCredentials* credentials, std::string* why) {
        CredentialSources sources;
        // A user set beside the file shows which one wins: if the variables were read, the result
        // would be this name.
        sources.user = "ignored";
        // The source keeps a bare pointer into path, which lives until load returns.
        sources.file = path.c_str();
        return loadClickHouseCredentials(sources, credentials, why);
    }
    testsupport::TestMachine machine_;
    std::string native_;
};

TEST_F(CredentialFile, HoldsUserAndPasswordAndWinsOverTheVariables) {
    ClickHouseCredentials credentials;
    std::string why;
    // One text covers a comment, CR LF endings, a blank line and a password with an equals sign
    // and a space. The value is cut after the first equals sign, so password=p=a ss gives p=a ss.
    ASSERT_TRUE(load(write("# desk\r\nuser=frota\r\n\r\npassword=p=a ss\r\n"), &credentials, &why))
        << why;
    EXPECT_EQ("frota", credentials.user);
    EXPECT_EQ("p=a ss", credentials.password);

    // Three ways to break the form: a line without a key, a password without a user, and an
    // unknown key after a good user line.
    for (const char* text :
         {"frota\ns3gredo\n", "password=s3gredo\n", "user=frota\nsenha=s3gredo\n"}) {
        EXPECT_FALSE(load(write(text), &credentials, &why)) << text;
        EXPECT_EQ(std::string::npos, why.find("s3gredo")) << why;
    }
    // native_ was set by the write calls above; the added suffix names a file that was not
    // written.
    EXPECT_FALSE(load(native_ + ".missing", &credentials, &why));
    EXPECT_NE(std::string::npos, why.find("ZVLEITOR_CLICKHOUSE_CREDENTIALS")) << why;
}

TEST_F(CredentialFile, OthersMayNotReadIt) {
    char prefix[1024];
    // Windows: the file's access list is not read (platform.h), so only a mode can tell.
    if (!platform::machinePrefix(prefix, sizeof prefix)) GTEST_SKIP() << "no file mode on Windows";
    const std::string path = write("user=frota\npassword=s3gredo\n");
    // Adding the bit keeps the owner's own, so the file stays readable to the test's user and the
    // group's access alone has to cause the refusal.
    std::filesystem::permissions(path, std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    ClickHouseCredentials credentials;
    std::string why;
    EXPECT_FALSE(load(path, &credentials, &why));
    // This word appears in the privacy message and not in the one for an unreadable file, so it
    // shows which check refused.
    EXPECT_NE(std::string::npos, why.find("outros")) << why;
    EXPECT_EQ(std::string::npos, why.find("s3gredo")) << why;
}

}  // namespace
