#pragma once
// Settings of a run, read once at start and never changed afterwards.
// Precedence, highest first: command line, environment, config file, defaults.
#include <QProcessEnvironment>
#include <QString>
#include <optional>
#include <stdexcept>

namespace kestrova {

struct Settings {
    QString siteBaseUrl;     // no trailing slash
    QString blockedPrefix;
    QString submissionKey;   // secret: never log or show it
    QString keyTextPrefix;   // two printable ASCII characters
    QString keyTextSuffix;   // two printable ASCII characters
    QString configFile;      // the config file that was consulted (may not exist)

    // Addresses below the site base address.
    QString welcomeUrl() const { return siteBaseUrl + QStringLiteral("/welcome"); }
    QString listUrl() const { return siteBaseUrl + QStringLiteral("/list/"); }
    QString postsFeedUrl() const { return siteBaseUrl + QStringLiteral("/wp-json/wp/v2/posts?_embed&per_page=30"); }
    QString submitUrl() const { return siteBaseUrl + QStringLiteral("/submit-post/submit-post.php"); }
};

// Built-in defaults. The key-text prefix and suffix are part of every notes
// file's key: they must never change.
inline constexpr const char* kDefaultSiteBaseUrl = "https://kestrova.example";
inline constexpr const char* kDefaultBlockedPrefix = "https://www.youtube.com";
inline constexpr const char* kDefaultKeyTextPrefix = "k7";
inline constexpr const char* kDefaultKeyTextSuffix = "#Q";

// Values given on the command line (--site, --config).
struct SettingsOverrides {
    std::optional<QString> site;
    std::optional<QString> configFile;
};

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the settings. Throws SettingsError naming the setting and its source
// when a value is malformed.
Settings loadSettings(const SettingsOverrides& overrides,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// $XDG_CONFIG_HOME/kestrova/kestrova.conf (XDG_CONFIG_HOME defaults to ~/.config).
QString defaultConfigFile(const QProcessEnvironment& env);

} // namespace kestrova
