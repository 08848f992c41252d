/*
 * Settles which config file applies, then takes each setting from the highest-ranking source that
 * has it, and checks the results before filling them in. The file must be settled first because
 * the lookup reads from it. Each value travels with a description of its source, which the error
 * messages quote.
 */
#include "core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace kestrova {
namespace {

struct Value {
    QString text;
    QString source;
};

bool isPrintableAsciiPair(const QString& s)
{
    if (s.size() != 2)
        return false;
    // The size above counts UTF-16 units, so one emoji also has size 2; its surrogates fail here.
    // A space (0x20) passes.
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

} // namespace

QString defaultConfigFile(const QProcessEnvironment& env)
{
    QString base = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = env.value(QStringLiteral("HOME"), QDir::homePath()) + QStringLiteral("/.config");
    return base + QStringLiteral("/kestrova/kestrova.conf");
}

Settings loadSettings(const SettingsOverrides& overrides, const QProcessEnvironment& env)
{
    Settings s;

    // Which config file: --config, then KESTROVA_CONFIG, then the XDG default.
    QString configSource;
    if (overrides.configFile) {
        s.configFile = *overrides.configFile;
        configSource = QStringLiteral("--config");
    } else if (env.contains(QStringLiteral("KESTROVA_CONFIG"))) {
        // A variable set to an empty string still counts as given, and then fails the check below.
        s.configFile = env.value(QStringLiteral("KESTROVA_CONFIG"));
        configSource = QStringLiteral("KESTROVA_CONFIG");
    } else {
        s.configFile = defaultConfigFile(env);
    }
    // Only a file that was asked for must exist; without the default one, the run goes on with the
    // other sources.
    if (!configSource.isEmpty() && !QFileInfo(s.configFile).isFile())
        throw SettingsError(QStringLiteral("config file %1 (from %2) does not exist or is not a file")
                                .arg(s.configFile, configSource).toStdString());

    std::optional<QSettings> file;
    if (QFileInfo(s.configFile).isFile()) {
        file.emplace(s.configFile, QSettings::IniFormat);
        // QSettings does not throw, so its status is the only sign of a failed read.
        if (file->status() != QSettings::NoError)
            throw SettingsError(QStringLiteral("config file %1 cannot be read").arg(s.configFile).toStdString());
    }

    // Presence decides, not content: an environment variable set to an empty string still hides
    // the config file's value and the default.
    auto pick = [&](const std::optional<QString>& cli, const QString& cliName, const char* envName,
                    const char* fileKey, const QString& fallback) -> Value {
        if (cli)
            return {*cli, QStringLiteral("command line %1").arg(cliName)};
        const QString envKey = QString::fromLatin1(envName);
        if (env.contains(envKey))
            return {env.value(envKey), QStringLiteral("environment %1").arg(envKey)};
        if (file && file->contains(QString::fromLatin1(fileKey)))
            return {file->value(QString::fromLatin1(fileKey)).toString(),
                    QStringLiteral("config file %1, key %2").arg(s.configFile, QString::fromLatin1(fileKey))};
        return {fallback, QStringLiteral("built-in default")};
    };

    const Value site = pick(overrides.site, QStringLiteral("--site"), "KESTROVA_SITE", "site/baseUrl",
                            QString::fromLatin1(kDefaultSiteBaseUrl));
    const Value blocked = pick(std::nullopt, {}, "KESTROVA_BLOCKED_PREFIX", "browser/blockedPrefix",
                               QString::fromLatin1(kDefaultBlockedPrefix));
    // May be empty and is not checked here.
    const Value key = pick(std::nullopt, {}, "KESTROVA_SUBMISSION_KEY", "publish/submissionKey", QString());
    const Value prefix = pick(std::nullopt, {}, "KESTROVA_KEY_TEXT_PREFIX", "notes/keyTextPrefix",
                              QString::fromLatin1(kDefaultKeyTextPrefix));
    const Value suffix = pick(std::nullopt, {}, "KESTROVA_KEY_TEXT_SUFFIX", "notes/keyTextSuffix",
                              QString::fromLatin1(kDefaultKeyTextSuffix));

    QString base = site.text.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw SettingsError(QStringLiteral("site base address \"%1\" (%2) is not an absolute http(s) URL")
                                .arg(site.text, site.source).toStdString());
    // The message names the source but not the value, which is part of the key text.
    if (!isPrintableAsciiPair(prefix.text))
        throw SettingsError(QStringLiteral("key-text prefix (%1) must be two printable ASCII characters")
                                .arg(prefix.source).toStdString());
    if (!isPrintableAsciiPair(suffix.text))
        throw SettingsError(QStringLiteral("key-text suffix (%1) must be two printable ASCII characters")
                                .arg(suffix.source).toStdString());

    // The trimmed form that was checked, not the text as given.
    s.siteBaseUrl = base;
    s.blockedPrefix = blocked.text;
    s.submissionKey = key.text;
    s.keyTextPrefix = prefix.text;
    s.keyTextSuffix = suffix.text;
    return s;
}

} // namespace kestrova
