/*
 * Checks how loadSettings() merges command-line overrides, environment variables, a config file
 * and built-in defaults into one Settings value. Each test passes in its own environment built
 * around a temporary home directory, so the variables of the user running the tests play no part.
 * Config files are written below that directory before loading, and the loaded fields are then
 * compared. Bad input must surface as a SettingsError.
 */
#include "core/settings.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// A default-constructed QProcessEnvironment is empty and inherits nothing from the running
// process. Both variables point below the temporary home, which puts the default config file at
// home/.config/kestrova/kestrova.conf.
QProcessEnvironment cleanEnv(const QString& home)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    return env;
}

// QFile does not create missing directories, so the caller must make the parent folder first.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(Settings, DefaultsWithoutAnySource)
{
    QTemporaryDir home;
    const Settings s = loadSettings({}, cleanEnv(home.path()));
    EXPECT_EQ(s.siteBaseUrl, QString::fromLatin1(kDefaultSiteBaseUrl));
    EXPECT_EQ(s.blockedPrefix, QStringLiteral("https://www.youtube.com"));
    EXPECT_TRUE(s.submissionKey.isEmpty());
    EXPECT_EQ(s.keyTextPrefix.size(), 2);
    EXPECT_EQ(s.keyTextSuffix.size(), 2);
    EXPECT_EQ(s.configFile, home.path() + QStringLiteral("/.config/kestrova/kestrova.conf"));
    EXPECT_EQ(s.welcomeUrl(), s.siteBaseUrl + QStringLiteral("/welcome"));
    EXPECT_EQ(s.listUrl(), s.siteBaseUrl + QStringLiteral("/list/"));
}

TEST(Settings, CommandLineBeatsEnvironmentBeatsFileBeatsDefault)
{
    QTemporaryDir home;
    QDir().mkpath(home.path() + QStringLiteral("/.config/kestrova"));
    writeFile(home.path() + QStringLiteral("/.config/kestrova/kestrova.conf"),
              "[site]\nbaseUrl=http://file.example\n[browser]\nblockedPrefix=https://blocked.file\n"
              "[publish]\nsubmissionKey=file-key\n[notes]\nkeyTextPrefix=ab\nkeyTextSuffix=cd\n");
    QProcessEnvironment env = cleanEnv(home.path());

    Settings s = loadSettings({}, env);
    EXPECT_EQ(s.siteBaseUrl, QStringLiteral("http://file.example"));
    EXPECT_EQ(s.blockedPrefix, QStringLiteral("https://blocked.file"));
    EXPECT_EQ(s.submissionKey, QStringLiteral("file-key"));
    EXPECT_EQ(s.keyTextPrefix, QStringLiteral("ab"));
    EXPECT_EQ(s.keyTextSuffix, QStringLiteral("cd"));

    // The prefix is left out on purpose: it must still come from the file as "ab" while the suffix
    // comes from the environment, so sources are merged setting by setting.
    env.insert(QStringLiteral("KESTROVA_SITE"), QStringLiteral("https://env.example/"));
    env.insert(QStringLiteral("KESTROVA_SUBMISSION_KEY"), QStringLiteral("env-key"));
    env.insert(QStringLiteral("KESTROVA_KEY_TEXT_SUFFIX"), QStringLiteral("!?"));
    s = loadSettings({}, env);
    EXPECT_EQ(s.siteBaseUrl, QStringLiteral("https://env.example")); // trailing slash dropped
    EXPECT_EQ(s.submissionKey, QStringLiteral("env-key"));
    EXPECT_EQ(s.keyTextPrefix, QStringLiteral("ab"));
    EXPECT_EQ(s.keyTextSuffix, QStringLiteral("!?"));

    SettingsOverrides cli;
    cli.site = QStringLiteral("http://127.0.0.1:8080");
    s = loadSettings(cli, env);
    EXPECT_EQ(s.siteBaseUrl, QStringLiteral("http://127.0.0.1:8080"));
}

TEST(Settings, ConfigFileFromOptionOrEnvironment)
{
    QTemporaryDir home;
    const QString other = home.path() + QStringLiteral("/other.conf");
    writeFile(other, "[site]\nbaseUrl=http://other.example\n");
    QProcessEnvironment env = cleanEnv(home.path());
    env.insert(QStringLiteral("KESTROVA_CONFIG"), other);
    EXPECT_EQ(loadSettings({}, env).siteBaseUrl, QStringLiteral("http://other.example"));

    SettingsOverrides cli;
    // KESTROVA_CONFIG still names a readable file, so the exception shows that the option wins
    // over the variable. It also shows that a config file named explicitly must exist, whereas a
    // missing default file is fine.
    cli.configFile = home.path() + QStringLiteral("/missing.conf");
    EXPECT_THROW(loadSettings(cli, env), SettingsError);
}

TEST(Settings, MalformedValuesNameTheSettingAndItsSource)
{
    // An empty KESTROVA_SITE counts as malformed, not as unset. Prefix and suffix must have two
    // characters, so "abc" and "a" fail on length. The last two rows do have two characters, "ä"
    // with "x" and "a" with a tab, and are refused for the characters themselves.
    struct Case {
        const char* var;
        const char* value;
        const char* expectedWords;
    } cases[] = {
        {"KESTROVA_SITE", "ftp://example.org", "site base address"},
        {"KESTROVA_SITE", "example.org", "site base address"},
        {"KESTROVA_SITE", "", "site base address"},
        {"KESTROVA_KEY_TEXT_PREFIX", "abc", "key-text prefix"},
        {"KESTROVA_KEY_TEXT_PREFIX", "a", "key-text prefix"},
        {"KESTROVA_KEY_TEXT_SUFFIX", "\xc3\xa4x", "key-text suffix"},
        {"KESTROVA_KEY_TEXT_SUFFIX", "a\t", "key-text suffix"},
    };
    QTemporaryDir home;
    for (const Case& c : cases) {
        QProcessEnvironment env = cleanEnv(home.path());
        env.insert(QString::fromLatin1(c.var), QString::fromUtf8(c.value));
        try {
            loadSettings({}, env);
            // Reached only if nothing was thrown. ADD_FAILURE is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << c.var << "=" << c.value << " was accepted";
        } catch (const SettingsError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(c.expectedWords), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.var), std::string::npos) << msg;
        }
    }
}
