// Settings: defaults, settings file, environment and flags in that order, and
// the shared key only from the environment or a key file.
#include "server/config.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace brastel::server;

namespace {

// Stands in for the process environment, so a test decides exactly which variables are set. The
// lookup captures this and copies nothing, so it is valid only while its Env lives. Env{}.lookup()
// passed straight to loadConfig works because the temporary lasts until the end of that full
// expression; storing such a lookup in a variable would leave it dangling.
struct Env {
    std::map<std::string, std::string> values;
    EnvLookup lookup() const {
        return [this](const std::string& name) -> std::optional<std::string> {
            auto it = values.find(name);
            // An unset name gives nullopt, which stays distinct from a variable that is set to an
            // empty string.
            if (it == values.end()) return std::nullopt;
            return it->second;
        };
    }
};

class ServerConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = freshTestDir("config");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // Returns the path as a string, ready to be an argument of --config or --chkkey-file. The
    // temporary stream is destroyed at the end of its statement, so the text is flushed and the
    // file closed before loadConfig opens it. The text goes in unchanged, so a test that wants a
    // final newline writes it itself.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(m_dir / name) << text;
        return (m_dir / name).string();
    }
    std::filesystem::path m_dir;
};

} // namespace

TEST_F(ServerConfigTest, DefaultsServeTheAppOnLoopback) {
    ServerConfig c;
    ConfigOutcome out = loadConfig({}, Env{}.lookup(), &c);
    ASSERT_TRUE(out.ok) << out.text;
    EXPECT_EQ(c.listenHost, "127.0.0.1");
    EXPECT_EQ(c.listenPort, 8088);
    EXPECT_EQ(c.basePath, "/brastel/");
    EXPECT_EQ(c.versionTag, "var.1");
    EXPECT_EQ(c.maxBody, 256 * 1024);
    EXPECT_EQ(c.reportThreshold, 3);
    EXPECT_EQ(c.uploadInterval, 3598);
    EXPECT_EQ(c.chkKey, "Kp4Vw9Rt2Xz7Lm3Q");
}

TEST_F(ServerConfigTest, FlagsBeatEnvironmentWhichBeatsTheFile) {
    std::string file = write("s.conf", "# comment\nLISTEN = 0.0.0.0:9000\nDB = /from/file.sqlite\nTHREADS = 7\n"
                                       "VERSION_TAG = var.2 # trailing comment\n");
    Env env{{{"BRASTEL_DB", "/from/env.sqlite"}, {"BRASTEL_THREADS", "9"}}};
    ServerConfig c;
    ConfigOutcome out = loadConfig({"--config", file, "--threads", "11", "--listen=127.0.0.1:0"}, env.lookup(), &c);
    ASSERT_TRUE(out.ok) << out.text;
    EXPECT_EQ(c.listenHost, "127.0.0.1");
    EXPECT_EQ(c.listenPort, 0);
    EXPECT_EQ(c.db, "/from/env.sqlite");
    EXPECT_EQ(c.threads, 11);
    EXPECT_EQ(c.versionTag, "var.2");
}

TEST_F(ServerConfigTest, TrustedProxiesComeFromTheFileTheEnvironmentOrAFlag) {
    std::string file = write("p.conf", "TRUSTED_PROXY = 10.0.0.0/8, fd00::/8\n");
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        const char* trusted;
        const char* untrusted;
    } cases[] = {
        {{"--config", file}, {}, "fd00::1", "192.168.0.1"},
        {{"--config", file}, {{"BRASTEL_TRUSTED_PROXY", "192.168.0.0/16"}}, "192.168.0.1", "10.0.0.1"},
        {{"--config", file, "--trusted-proxy", "127.0.0.2"}, {{"BRASTEL_TRUSTED_PROXY", "192.168.0.0/16"}},
         "127.0.0.2", "192.168.0.1"},
        {{}, {}, nullptr, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        ServerConfig config;
        ConfigOutcome out = loadConfig(c.args, Env{c.env}.lookup(), &config);
        ASSERT_TRUE(out.ok) << out.text;
        // The row without settings has no trusted address, and its null pointer must not reach
        // make_address.
        if (c.trusted) {
            EXPECT_TRUE(config.trustedProxies.contains(boost::asio::ip::make_address(c.trusted))) << c.trusted;
        }
        EXPECT_FALSE(config.trustedProxies.contains(boost::asio::ip::make_address(c.untrusted))) << c.untrusted;
    }
}

// The usual order is turned round here: the environment's key wins although the key file is named
// by a flag. The file's final newline is not part of the key, and chkKeySource names the variable
// the key came from.
TEST_F(ServerConfigTest, KeyComesFromEnvironmentOrKeyFileOnly) {
    std::string keyFile = write("key", "AbCdEfGh12345678\n");
    {
        ServerConfig c;
        ASSERT_TRUE(loadConfig({"--chkkey-file", keyFile}, Env{}.lookup(), &c).ok);
        EXPECT_EQ(c.chkKey, "AbCdEfGh12345678");
    }
    {
        ServerConfig c;
        Env env{{{"BRASTEL_CHKKEY", "ZZZZZZZZ99999999"}}};
        ASSERT_TRUE(loadConfig({"--chkkey-file", keyFile}, env.lookup(), &c).ok);
        EXPECT_EQ(c.chkKey, "ZZZZZZZZ99999999");
        EXPECT_EQ(c.chkKeySource, "BRASTEL_CHKKEY");
    }
}

// Each row breaks one rule and names a piece of the message that must explain it.
// "has-a-dash-12345" is exactly 16 characters long, so it is the dashes that get it refused and
// not its length, while "abc" is too short. A /40 prefix is longer than the 32 bits of an IPv4
// address.
TEST_F(ServerConfigTest, RefusesBadSettingsWithAMessage) {
    std::string keyInFile = write("k.conf", "CHKKEY = AbCdEfGh12345678\n");
    std::string unknown = write("u.conf", "NOPE = 1\n");
    std::string shortKey = write("short", "abc");
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        const char* mentions;
    } cases[] = {
        {{"--chkkey", "AbCdEfGh12345678"}, {}, "never given as a flag"},
        {{"--config", keyInFile}, {}, "not read from the settings file"},
        {{"--config", unknown}, {}, "unknown setting NOPE"},
        {{"--chkkey-file", shortKey}, {}, "16 ASCII letters and digits"},
        {{}, {{"BRASTEL_CHKKEY", "has-a-dash-12345"}}, "16 ASCII letters and digits"},
        {{"--listen", "nowhere"}, {}, "bad value for --listen"},
        {{"--threads", "0"}, {}, "bad value for --threads"},
        {{"--base-path", "brastel"}, {}, "bad value for --base-path"},
        {{}, {{"BRASTEL_MAX_BODY", "lots"}}, "BRASTEL_MAX_BODY"},
        {{"--db"}, {}, "needs a value"},
        {{"--frobnicate", "1"}, {}, "unknown argument"},
        {{"--trusted-proxy", "10.0.0.0/40"}, {}, "bad value for --trusted-proxy"},
        {{}, {{"BRASTEL_TRUSTED_PROXY", "proxy.example"}}, "BRASTEL_TRUSTED_PROXY"},
        {{"--access-log-format", "xml"}, {}, "bad value for --access-log-format"},
    };
    for (const Case& c : cases) {
        ServerConfig config;
        ConfigOutcome out = loadConfig(c.args, Env{c.env}.lookup(), &config);
        // front() on an empty vector is undefined, so rows that set only the environment get a
        // fixed label.
        std::string context = c.args.empty() ? "(env)" : c.args.front();
        EXPECT_FALSE(out.ok) << context;
        EXPECT_NE(out.text.find(c.mentions), std::string::npos) << context << ": " << out.text;
        // The message never repeats a key it was given.
        EXPECT_EQ(out.text.find("AbCdEfGh12345678"), std::string::npos) << context;
    }
}

TEST_F(ServerConfigTest, HelpListsEverySettingWithItsVariable) {
    ServerConfig c;
    ConfigOutcome out = loadConfig({"--help"}, Env{}.lookup(), &c);
    EXPECT_TRUE(out.helpShown);
    for (const char* text : {"--listen", "BRASTEL_LISTEN", "--db", "BRASTEL_DB", "--config", "BRASTEL_CHKKEY",
                             "--max-body", "--report-threshold"}) {
        EXPECT_NE(out.text.find(text), std::string::npos) << text;
    }
    // This is the key DefaultsServeTheAppOnLoopback expects; the two literals must change
    // together, or this check passes without testing anything.
    EXPECT_EQ(out.text.find("Kp4Vw9Rt2Xz7Lm3Q"), std::string::npos);
}

TEST_F(ServerConfigTest, TheDevelopmentKeyServesLoopbackOnly) {
    struct Case {
        const char* listen;
        bool starts;
    } cases[] = {
        {"127.0.0.1:0", true}, {"127.8.9.10:0", true}, {"localhost:0", true}, {"[::1]:0", true},
        {"0.0.0.0:0", false},  {"192.0.2.4:0", false}, {"127.example.org:0", false},
    };
    for (const Case& c : cases) {
        ServerConfig config;
        ConfigOutcome out = loadConfig({"--listen", c.listen}, Env{}.lookup(), &config);
        EXPECT_EQ(out.ok, c.starts) << c.listen << ": " << out.text;
        if (c.starts) EXPECT_TRUE(config.developmentKey) << c.listen;
        else EXPECT_NE(out.text.find("no shared key"), std::string::npos) << out.text;
    }
    ServerConfig keyed;
    Env env{{{"BRASTEL_CHKKEY", "ZZZZZZZZ99999999"}}};
    ASSERT_TRUE(loadConfig({"--listen", "0.0.0.0:0"}, env.lookup(), &keyed).ok) << "any address with a key";
    EXPECT_FALSE(keyed.developmentKey);
}
