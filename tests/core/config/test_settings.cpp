/*
 * Checks how settings are put together from the command line, the environment, a keyring, the
 * config file and the built-in defaults, and how storeSettings writes them back. Each test makes a
 * temporary home and an environment filled by hand, so neither the user's own config nor exported
 * variables decide a result. Most tests then add one source at a time and load again, to see which
 * source wins for which key. The storing tests write first and load afterwards with the same
 * keyring, so both directions have to agree. The last test talks to a desktop keyring and skips
 * itself unless a variable asks for it.
 */
#include "core/config/settings.h"

#include <QTemporaryDir>
#include <QFile>
#include "support/debug_log_capture.h"
#include "support/fake_keyring.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <filesystem>

using namespace kestrova;

namespace {

// A default-constructed QProcessEnvironment is empty and does not copy the process's own, so a
// KESTROVA_ variable set in the shell cannot reach loadSettings. XDG_CONFIG_HOME points below the
// given home, which makes the default config file home/.config/kestrova/kestrova.conf.
QProcessEnvironment cleanEnv(const QString& home)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    return env;
}

// Replaces what the file held before, and the data is written out when f is destroyed at the end.
// The parent directory must exist already, since QFile creates none. ASSERT_TRUE needs a void
// function and on failure leaves just this helper: the test is marked failed but its caller goes
// on.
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
    // Pins just the length of the default key-text parts, not their characters. Two is also the
    // length the malformed cases below hold a given value to: "a" and "abc" are both refused.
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
    // This environment leads to the file written above through XDG_CONFIG_HOME alone; no variable
    // names a setting yet, so the first load shows the file's values over the defaults.
    QProcessEnvironment env = cleanEnv(home.path());

    Settings s = loadSettings({}, env);
    EXPECT_EQ(s.siteBaseUrl, QStringLiteral("http://file.example"));
    EXPECT_EQ(s.blockedPrefix, QStringLiteral("https://blocked.file"));
    EXPECT_EQ(s.submissionKey, QStringLiteral("file-key"));
    EXPECT_EQ(s.keyTextPrefix, QStringLiteral("ab"));
    EXPECT_EQ(s.keyTextSuffix, QStringLiteral("cd"));

    // The prefix is left out on purpose of this group: it must still come from the file as "ab"
    // while its suffix changes to "!?". Precedence is decided for each key by itself, not for a
    // source as a whole.
    env.insert(QStringLiteral("KESTROVA_SITE"), QStringLiteral("https://env.example/"));
    env.insert(QStringLiteral("KESTROVA_SUBMISSION_KEY"), QStringLiteral("env-key"));
    env.insert(QStringLiteral("KESTROVA_KEY_TEXT_SUFFIX"), QStringLiteral("!?"));
    s = loadSettings({}, env);
    EXPECT_EQ(s.siteBaseUrl, QStringLiteral("https://env.example")); // trailing slash dropped
    EXPECT_EQ(s.submissionKey, QStringLiteral("env-key"));
    EXPECT_EQ(s.keyTextPrefix, QStringLiteral("ab"));
    EXPECT_EQ(s.keyTextSuffix, QStringLiteral("!?"));

    // env still holds KESTROVA_SITE, so the address below can win only if the command line is
    // looked at before it.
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
    // env still names other.conf, which exists. The throw therefore shows two things: the option
    // replaces the variable, and a config file that was named must exist, with no fallback to
    // another one. A missing default file is no error, as the first test shows.
    cli.configFile = home.path() + QStringLiteral("/missing.conf");
    EXPECT_THROW(loadSettings(cli, env), SettingsError);
}

TEST(Settings, MalformedValuesNameTheSettingAndItsSource)
{
    // expectedWords is the part of the message that names the setting; the variable is looked for
    // separately as the source. The two suffix cases have the right length, so something else must
    // refuse them: "\xc3\xa4x" decodes from UTF-8 to two characters, one outside ASCII, and "a\t"
    // holds a control character. An empty site is refused too instead of giving the default, and
    // "//other.example/list" is not taken as a path although it starts with a slash.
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
        {"KESTROVA_START_PAGE", "welcome", "page address"},
        {"KESTROVA_LIST_PAGE", "//other.example/list", "page address"},
        {"KESTROVA_LIST_PAGE", "ftp://example.org/list", "page address"},
    };
    QTemporaryDir home;
    for (const Case& c : cases) {
        // A new environment for each case, so that a bad value left from the case before cannot
        // raise the error this one expects.
        QProcessEnvironment env = cleanEnv(home.path());
        env.insert(QString::fromLatin1(c.var), QString::fromUtf8(c.value));
        try {
            loadSettings({}, env);
            // Reached only when nothing was thrown. ADD_FAILURE does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << c.var << "=" << c.value << " was accepted";
        } catch (const SettingsError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(c.expectedWords), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.var), std::string::npos) << msg;
        }
    }
}

TEST(Settings, StartAndListPagesAreTheBuiltInOnesAPathOrAnAddress)
{
    struct Case {
        const char* value;
        const char* welcome;
    } cases[] = {
        {"", "https://blog.example/welcome"},
        {"  /ueber-uns/ ", "https://blog.example/ueber-uns/"},
        {"https://other.example/start", "https://other.example/start"},
    };
    QTemporaryDir home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        QProcessEnvironment env = cleanEnv(home.path());
        env.insert(QStringLiteral("KESTROVA_SITE"), QStringLiteral("https://blog.example/"));
        env.insert(QStringLiteral("KESTROVA_START_PAGE"), QString::fromUtf8(c.value));
        const Settings s = loadSettings({}, env);
        EXPECT_EQ(s.welcomeUrl(), QString::fromUtf8(c.welcome));
        // Only the start page varies between the cases, so these three addresses must stay the
        // same in each of them. homeUrl puts back the slash that loading drops from the base.
        EXPECT_EQ(s.listUrl(), QStringLiteral("https://blog.example/list/"));
        EXPECT_EQ(s.homeUrl(), QStringLiteral("https://blog.example/"));
        EXPECT_EQ(s.postIndexUrl(), QStringLiteral("https://blog.example/?post_type=post"));
    }
}

// --- publishing method, REST user and secrets ------------------------------

namespace {

// Gives the read, write and execute bits for owner, group and others as a number that compares
// with an octal literal such as 0600.
int modeOf(const QString& path)
{
    return static_cast<int>(std::filesystem::status(path.toStdString()).permissions() & std::filesystem::perms::all);
}

// A temporary home whose conf() is the path that cleanEnv(dir.path()) leads to, so loadSettings
// finds a written file without being told its name. The directory is deleted with the object,
// which must therefore outlive the loads that use it.
struct Home {
    QTemporaryDir dir;
    QString conf() const { return dir.path() + QStringLiteral("/.config/kestrova/kestrova.conf"); }
    void writeConf(const QByteArray& text) const
    {
        QDir().mkpath(QFileInfo(conf()).absolutePath());
        writeFile(conf(), text);
    }
    QByteArray readConf() const
    {
        // A file that cannot be opened reads the same as an empty one.
        QFile f(conf());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST(Settings, PublishKeysFollowTheirPrecedence)
{
    Home home;
    // Both secrets are in the file, so an empty submissionKey after loading comes from the choice
    // of method and not from a missing entry.
    home.writeConf("[publish]\nmethod=rest\nuser=datei\nappPassword=file pass word\nsubmissionKey=file-key\n");
    QProcessEnvironment env = cleanEnv(home.dir.path());
    kestrova::test::FakeKeyring keyring;

    // Config file only (no keyring at all).
    Settings s = loadSettings({}, env);
    EXPECT_EQ(s.publishMethod, PublishMethod::rest);
    EXPECT_EQ(s.wpUser, QStringLiteral("datei"));
    EXPECT_EQ(s.appPassword, QStringLiteral("file pass word"));
    EXPECT_TRUE(s.submissionKey.isEmpty()) << "only the chosen method's secret is read";

    // The keyring beats the file.
    keyring.secrets.insert(QString::fromLatin1(kAppPasswordName), QStringLiteral("ring pass"));
    s = loadSettings({}, env, &keyring);
    EXPECT_EQ(s.appPassword, QStringLiteral("ring pass"));
    EXPECT_EQ(s.sources.value(QString::fromLatin1(kAppPasswordName)), QStringLiteral("keyring"));
    // One name and no more: the keyring is not asked for the secret of the method that was not
    // chosen.
    EXPECT_EQ(keyring.asked, QStringList{QString::fromLatin1(kAppPasswordName)});

    // The environment beats both, and the keyring is not asked then.
    env.insert(QStringLiteral("KESTROVA_PUBLISH_METHOD"), QStringLiteral("rest"));
    env.insert(QStringLiteral("KESTROVA_WP_USER"), QStringLiteral("umgebung"));
    env.insert(QStringLiteral("KESTROVA_WP_APP_PASSWORD"), QStringLiteral("env pass"));
    // Drops the request recorded by the load before, otherwise the check for an empty list would
    // see it.
    keyring.asked.clear();
    s = loadSettings({}, env, &keyring);
    EXPECT_EQ(s.wpUser, QStringLiteral("umgebung"));
    EXPECT_EQ(s.appPassword, QStringLiteral("env pass"));
    EXPECT_TRUE(keyring.asked.isEmpty());
    // A value from the environment counts as overridden. The site address does not, since no
    // source here sets it and the default applies.
    EXPECT_TRUE(s.overridden(QStringLiteral("publish/user")));
    EXPECT_FALSE(s.overridden(QStringLiteral("site/baseUrl")));

    // The endpoint method reads the submission key the same way.
    env.insert(QStringLiteral("KESTROVA_PUBLISH_METHOD"), QStringLiteral("endpoint"));
    // The keyring holds only the app password at this point, so the submission key falls through
    // to the file. The app password stays empty although env and keyring both have one.
    s = loadSettings({}, env, &keyring);
    EXPECT_EQ(s.publishMethod, PublishMethod::endpoint);
    EXPECT_EQ(s.submissionKey, QStringLiteral("file-key"));
    EXPECT_TRUE(s.appPassword.isEmpty());
    keyring.secrets.insert(QString::fromLatin1(kSubmissionKeyName), QStringLiteral("ring-key"));
    EXPECT_EQ(loadSettings({}, env, &keyring).submissionKey, QStringLiteral("ring-key"));

    // Without any source: the endpoint method.
    Home empty;
    // Needs a home of its own, because the file in the first one says method=rest.
    EXPECT_EQ(loadSettings({}, cleanEnv(empty.dir.path())).publishMethod, PublishMethod::endpoint);

    // A method that is neither is refused with its source.
    env.insert(QStringLiteral("KESTROVA_PUBLISH_METHOD"), QStringLiteral("xmlrpc"));
    try {
        loadSettings({}, env, &keyring);
        FAIL() << "expected SettingsError";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("KESTROVA_PUBLISH_METHOD"), std::string::npos) << e.what();
    }
}

TEST(Settings, SecretsGoToTheKeyringOrElseToAnOwnerOnlyConfigFile)
{
    Home home;
    home.writeConf("[browser]\nblockedPrefix=https://bleibt.example\n[publish]\nappPassword=alt\n");
    // Opens the file to group and others (0644), so that the 0600 found further down must come
    // from storeSettings.
    QFile::setPermissions(home.conf(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QProcessEnvironment env = cleanEnv(home.dir.path());
    StoredSettings values;
    values.siteBaseUrl = QStringLiteral("https://wp.example");
    values.publishMethod = PublishMethod::rest;
    values.wpUser = QStringLiteral("anna");
    values.appPassword = QStringLiteral("abcd efgh ijkl mnop qrst uvwx");
    values.submissionKey = QStringLiteral("key-123");

    // A keyring that answers keeps both secrets; the file keeps none.
    kestrova::test::FakeKeyring keyring;
    StoreOutcome out = storeSettings(home.conf(), values, &keyring);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_FALSE(out.secretsInFile);
    EXPECT_EQ(keyring.secrets.value(QString::fromLatin1(kAppPasswordName)), values.appPassword);
    EXPECT_FALSE(home.readConf().contains("abcd")) << "no secret in the file";
    EXPECT_FALSE(home.readConf().contains("alt")) << "the old plain-text copy is gone";
    // Loading with the same keyring closes the circle: plain values come back from the file and
    // the password from the keyring, as the method is rest.
    Settings s = loadSettings({}, env, &keyring);
    EXPECT_EQ(s.siteBaseUrl, values.siteBaseUrl);
    EXPECT_EQ(s.blockedPrefix, QStringLiteral("https://bleibt.example")) << "other keys stay";
    EXPECT_EQ(s.wpUser, values.wpUser);
    EXPECT_EQ(s.appPassword, values.appPassword);

    // A keyring that does not answer: the file, owner-only, said once in the log.
    kestrova::test::FakeKeyring silent;
    silent.answers = false;
    // Must exist before the store and the load, so that the lines of both are searched for the
    // password below.
    kestrova::test::DebugLogCapture log;
    out = storeSettings(home.conf(), values, &silent);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_TRUE(out.secretsInFile);
    EXPECT_EQ(modeOf(home.conf()), 0600);
    EXPECT_TRUE(home.readConf().contains("abcd efgh")) << home.readConf().toStdString();
    s = loadSettings({}, env, &silent);
    EXPECT_EQ(s.appPassword, values.appPassword);
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(values.appPassword)) << line.toStdString();

    // A new file made for a secret is owner-only from the start.
    Home fresh;
    // A null keyring is allowed and sends the secrets to the file. Nothing was written to this
    // home before, so the store also has to create the directories above the file.
    out = storeSettings(fresh.conf(), values, nullptr);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(modeOf(fresh.conf()), 0600);
}

// The desktop keyring for real: runs only where a test keyring was started
// for it (scripts/test starts gnome-keyring-daemon in a private session bus
// and sets KESTROVA_TEST_DESKTOP_KEYRING=1).
TEST(DesktopKeyring, WritesReadsAndRemovesASecret)
{
    if (qEnvironmentVariable("KESTROVA_TEST_DESKTOP_KEYRING") != QLatin1String("1"))
        GTEST_SKIP() << "no test keyring (KESTROVA_TEST_DESKTOP_KEYRING=1 under a private session bus)";
    const std::unique_ptr<Keyring> keyring = makeDesktopKeyring(15000);
    // The process id keeps test runs that share a keyring at the same time from touching each
    // other's entry.
    const QString name = QStringLiteral("test/secret-%1").arg(QCoreApplication::applicationPid());
    // Spaces, a dash and an umlaut outside ASCII have to survive the way through the keyring
    // unchanged.
    const QString secret = QStringLiteral("abcd efgh ijkl mnop qrst uvwx – ü");
    ASSERT_TRUE(keyring->write(name, secret));
    Keyring::Read r = keyring->read(name);
    EXPECT_EQ(r.status, Keyring::Status::found);
    EXPECT_EQ(r.value, secret);

    // The settings take it from there, before the config file.
    QTemporaryDir home;
    QProcessEnvironment env = cleanEnv(home.path());
    // The app password is read only for the rest method; with the default, endpoint, the load
    // below would leave it empty.
    env.insert(QStringLiteral("KESTROVA_PUBLISH_METHOD"), QStringLiteral("rest"));
    StoredSettings values;
    values.siteBaseUrl = QStringLiteral("https://wp.example");
    values.publishMethod = PublishMethod::rest;
    values.wpUser = QStringLiteral("anna");
    values.appPassword = secret;
    const StoreOutcome out = storeSettings(defaultConfigFile(env), values, keyring.get());
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_FALSE(out.secretsInFile);
    const Settings s = loadSettings({}, env, keyring.get());
    EXPECT_EQ(s.appPassword, secret);
    EXPECT_EQ(s.sources.value(QString::fromLatin1(kAppPasswordName)), QStringLiteral("keyring"));

    // Keyring entries do not go away with the temporary home, so both are removed here: the one
    // written directly and the one storeSettings put under its fixed name.
    EXPECT_TRUE(keyring->remove(name));
    EXPECT_TRUE(keyring->remove(QString::fromLatin1(kAppPasswordName)));
    EXPECT_EQ(keyring->read(name).status, Keyring::Status::notFound);
}
