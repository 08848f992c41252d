/*
 * Checks how the interface language and the look are chosen. resolveUiLanguage is tested alone
 * with a table, turning a setting and the desktop's list of languages into one language code. The
 * other two tests go through loadSettings and add the file, the environment and the command line
 * in turn, so that each new source has to beat those already there. They also make sure that
 * reloadSettings keeps a command-line choice and that an unknown value is refused with the name of
 * its variable.
 */
#include "core/config/ui_language.h"
#include "core/config/settings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;

TEST(UiLanguage, SystemTakesTheFirstDesktopLanguageTheAppSpeaksElseGerman)
{
    // The desktop list is in order of preference, and just the language part of an entry counts.
    // With fr-FR, de-AT, en the first is passed over, de-AT matches as "de", and the later "en" is
    // not reached.
    struct Case {
        const char* setting;
        QStringList desktop;
        const char* expected;
    } cases[] = {
        {"de", {"en-US"}, "de"},                      // a fixed choice ignores the desktop
        {"en", {"de-DE"}, "en"},
        {"system", {"en-GB", "de-DE"}, "en"},         // the desktop's order counts
        {"system", {"fr-FR", "de-AT", "en"}, "de"},   // languages the app lacks are passed over
        {"system", {"en_US.UTF-8"}, "en"},            // POSIX names as LANG gives them
        {"system", {"fr-FR", "ja"}, "de"},            // nothing spoken: German
        {"system", {}, "de"},
        {"system", {"english"}, "de"},                // a whole word is no language code
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveUiLanguage(QString::fromLatin1(c.setting), c.desktop), QString::fromLatin1(c.expected))
            << c.setting << " " << c.desktop.join(QLatin1Char(',')).toStdString();
}

TEST(UiLanguage, CommandLineBeatsEnvironmentBeatsFileBeatsDefault)
{
    QTemporaryDir home;
    const QString conf = home.path() + QStringLiteral("/k.conf");
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home.path());
    // This directory is never created, so no default config file is found and the first load shows
    // the default. The file k.conf comes in only once KESTROVA_CONFIG names it.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/none"));
    EXPECT_EQ(loadSettings({}, env).uiLanguage, QStringLiteral("de"));

    StoredSettings stored;
    stored.siteBaseUrl = QStringLiteral("https://blog.example");
    stored.uiLanguage = QStringLiteral("system");
    ASSERT_TRUE(storeSettings(conf, stored, nullptr).ok);
    env.insert(QStringLiteral("KESTROVA_CONFIG"), conf);
    Settings s = loadSettings({}, env);
    EXPECT_EQ(s.uiLanguage, QStringLiteral("system"));
    // A value from the config file is not overridden; the same key counts as overridden once the
    // environment sets it, as below.
    EXPECT_FALSE(s.overridden(QStringLiteral("ui/language")));

    // Blanks around the value and its case do not matter: " EN " is read as "en".
    env.insert(QStringLiteral("KESTROVA_LANG"), QStringLiteral(" EN "));
    s = loadSettings({}, env);
    EXPECT_EQ(s.uiLanguage, QStringLiteral("en"));
    EXPECT_TRUE(s.overridden(QStringLiteral("ui/language")));

    // KESTROVA_LANG still says EN. The reload gets no overrides, just the loaded settings and env,
    // so the command line's choice has to travel inside s; otherwise "en" would come back.
    SettingsOverrides cli;
    cli.uiLanguage = QStringLiteral("de");
    s = loadSettings(cli, env);
    EXPECT_EQ(s.uiLanguage, QStringLiteral("de"));
    // A reload after the dialog saved keeps the command line's choice.
    EXPECT_EQ(reloadSettings(s, env).uiLanguage, QStringLiteral("de"));

    // Loaded without the command line's choice, so that the bad value is the one that counts.
    env.insert(QStringLiteral("KESTROVA_LANG"), QStringLiteral("fr"));
    try {
        loadSettings({}, env);
        ADD_FAILURE() << "KESTROVA_LANG=fr was accepted";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("interface language"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("KESTROVA_LANG"), std::string::npos) << e.what();
    }
}

// The look: the same order of sources as the language, any case, and a
// value that names no look stops the start naming the setting.
TEST(Appearance, ReadFromEverySourceAndRefusedWhenUnknown)
{
    QTemporaryDir home;
    const QString conf = home.path() + QStringLiteral("/k.conf");
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/none"));
    EXPECT_EQ(loadSettings({}, env).appearance, QStringLiteral("kestrova"));

    StoredSettings stored;
    stored.siteBaseUrl = QStringLiteral("https://blog.example");
    stored.appearance = QStringLiteral("high-contrast");
    ASSERT_TRUE(storeSettings(conf, stored, nullptr).ok);
    env.insert(QStringLiteral("KESTROVA_CONFIG"), conf);
    EXPECT_EQ(loadSettings({}, env).appearance, QStringLiteral("high-contrast"));

    env.insert(QStringLiteral("KESTROVA_APPEARANCE"), QStringLiteral(" Dark "));
    Settings s = loadSettings({}, env);
    EXPECT_EQ(s.appearance, QStringLiteral("dark"));
    EXPECT_TRUE(s.overridden(QStringLiteral("ui/appearance")));

    SettingsOverrides cli;
    cli.appearance = QStringLiteral("kestrova");
    s = loadSettings(cli, env);
    EXPECT_EQ(s.appearance, QStringLiteral("kestrova"));
    EXPECT_EQ(reloadSettings(s, env).appearance, QStringLiteral("kestrova"));

    // An empty value is refused here and not taken as unset, unlike an empty start page.
    // "dark-ish" shows that the whole word must match, not just its beginning.
    for (const char* bad : {"hell", "", "dark-ish"}) {
        env.insert(QStringLiteral("KESTROVA_APPEARANCE"), QString::fromLatin1(bad));
        try {
            loadSettings({}, env);
            ADD_FAILURE() << "KESTROVA_APPEARANCE=" << bad << " was accepted";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find("KESTROVA_APPEARANCE"), std::string::npos) << e.what();
        }
    }
}
