#pragma once
// Settings of a run, read at start; the settings dialog may replace them.
// Precedence, highest first: command line, environment, config file, defaults;
// for a secret: environment, keyring, config file.
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <optional>
#include <stdexcept>

namespace kestrova {

class Keyring;

// How a note reaches the site: the site's own submission endpoint
// (/submit-post/submit-post.php with an x-api-key header), or the standard
// WordPress REST API with a user name and an application password.
enum class PublishMethod { endpoint, rest };

QString publishMethodName(PublishMethod method); // "endpoint" or "rest"

struct Settings {
    QString siteBaseUrl;     // no trailing slash
    QString blockedPrefix;
    QString submissionKey;   // secret: never log or show it
    QString keyTextPrefix;   // two printable ASCII characters
    QString keyTextSuffix;   // two printable ASCII characters
    QString configFile;      // the config file that was consulted (may not exist)
    PublishMethod publishMethod = PublishMethod::endpoint;
    QString wpUser;          // the WordPress user of the REST method
    QString appPassword;     // secret: the application password of wpUser (spaces allowed)
    QString uiLanguage;      // the interface language as set: "de", "en" or "system" (see ui_language.h)
    int trashDays = 30;      // how long a removed note stays in the trash ("notes/trashDays")
    QString appearance = QStringLiteral("kestrova"); // the look as set: "kestrova", "dark" or "high-contrast" (see appearance.h)
    // The browser tab's first page and the list tab's page as set
    // (site/startPage, site/listPage): empty for the built-in /welcome and
    // /list/, a path below the site ("/about") or an absolute http(s) address.
    QString startPage;
    QString listPage;
    // Where each value came from, by config file key ("site/baseUrl",
    // "publish/method", ...): "command line --site", "environment NAME",
    // "keyring", "config file FILE, key KEY" or "built-in default".
    QMap<QString, QString> sources;

    // Whether the value of this config file key is set by the command line
    // or the environment (a value saved to the config file does not win).
    bool overridden(const QString& key) const;

    // Whether a site is set: an address other than the built-in placeholder,
    // which names no real site and is never loaded.
    bool hasSite() const;

    // Addresses below the site base address. The welcome and the list page
    // are those set (startPage, listPage), else /welcome and /list/; when the
    // site has neither, the app shows the site's home page and its post index.
    QString welcomeUrl() const { return pageAddress(startPage, QStringLiteral("/welcome")); }
    QString listUrl() const { return pageAddress(listPage, QStringLiteral("/list/")); }
    QString homeUrl() const { return siteBaseUrl + QLatin1Char('/'); }
    // WordPress lists the posts at ?post_type=post also when the home page
    // is a page of its own.
    QString postIndexUrl() const { return siteBaseUrl + QStringLiteral("/?post_type=post"); }
    QString postsFeedUrl() const { return siteBaseUrl + QStringLiteral("/wp-json/wp/v2/posts?_embed&per_page=30"); }
    QString submitUrl() const { return siteBaseUrl + QStringLiteral("/submit-post/submit-post.php"); }
    QString restIndexUrl() const { return siteBaseUrl + QStringLiteral("/wp-json/"); }
    QString restPostsUrl() const { return siteBaseUrl + QStringLiteral("/wp-json/wp/v2/posts"); }
    QString restMeUrl() const { return siteBaseUrl + QStringLiteral("/wp-json/wp/v2/users/me?context=edit"); }

    // A page setting as an address: empty gives `defaultPath` below the
    // site, a path is taken below the site, anything else as it is.
    QString pageAddress(const QString& setting, const QString& defaultPath) const;
};

// Whether a page setting (startPage, listPage) is usable: empty, a path
// that starts with one "/", or an absolute http or https address with a host.
bool isPageSetting(const QString& text);

// Built-in defaults. The key-text prefix and suffix are part of every notes
// file's key: they must never change.
inline constexpr const char* kDefaultSiteBaseUrl = "https://kestrova.example";
inline constexpr const char* kDefaultBlockedPrefix = "https://www.youtube.com";
inline constexpr const char* kDefaultKeyTextPrefix = "k7";
inline constexpr const char* kDefaultKeyTextSuffix = "#Q";

// Values given on the command line (--site, --config, --lang, --appearance).
struct SettingsOverrides {
    std::optional<QString> site;
    std::optional<QString> configFile;
    std::optional<QString> uiLanguage;
    std::optional<QString> appearance;
};

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the settings. Throws SettingsError naming the setting and its source
// when a value is malformed.
//
// Secrets: the submission key (KESTROVA_SUBMISSION_KEY, keyring, then
// publish/submissionKey) and the application password
// (KESTROVA_WP_APP_PASSWORD, keyring, then publish/appPassword). With a
// keyring, applyKeyringSecrets() runs before the settings are returned;
// without one (nullptr) the keyring is not consulted at all.
Settings loadSettings(const SettingsOverrides& overrides,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                      Keyring* keyring = nullptr);

// Puts the keyring between the environment and the config file for the
// secret of the chosen publishing method (the other one is left alone): a
// secret the environment gives stays and the keyring is not asked; else a
// secret found in the keyring replaces the config file's. When the keyring
// is unavailable and the config file's secret is used, the debug log says so
// once per process (noteKeyringFallback).
void applyKeyringSecrets(Settings& settings, Keyring& keyring);

// Re-reads the settings after the config file or the keyring changed, with
// the same command line values as `previous` (its "command line" sources).
Settings reloadSettings(const Settings& previous,
                        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                        Keyring* keyring = nullptr);

// What the settings dialog keeps.
struct StoredSettings {
    QString siteBaseUrl;
    PublishMethod publishMethod = PublishMethod::endpoint;
    QString wpUser;
    QString submissionKey;   // secret; empty: none kept
    QString appPassword;     // secret; empty: none kept
    QString uiLanguage = QStringLiteral("de"); // "de", "en" or "system"
    QString appearance = QStringLiteral("kestrova"); // "kestrova", "dark" or "high-contrast"
    QString startPage;       // empty: the built-in /welcome
    QString listPage;        // empty: the built-in /list/
    int trashDays = 30;      // notes/trashDays, 1 to 3650
};

struct StoreOutcome {
    bool ok = false;
    QString error;              // in the interface language, when !ok; never holds a secret
    bool secretsInFile = false; // no keyring answered: the secrets went to the config file
};

// Writes site/baseUrl, site/startPage, site/listPage (an empty one is
// removed), publish/method, publish/user, ui/language, ui/appearance and
// notes/trashDays to the config file
// (other keys stay), creating it and its folder when missing. Secrets go to
// the keyring, and a copy left in the config file is removed; when the
// keyring is nullptr or does not answer, they go to the config file instead,
// which is then made readable and writable by its owner only (600) before a
// secret is written to it, and noteKeyringFallback() is called. An empty
// secret removes it from both places.
StoreOutcome storeSettings(const QString& configFile, const StoredSettings& values, Keyring* keyring);

// $XDG_CONFIG_HOME/kestrova/kestrova.conf (XDG_CONFIG_HOME defaults to ~/.config).
QString defaultConfigFile(const QProcessEnvironment& env);

} // namespace kestrova
