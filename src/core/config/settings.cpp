/*
 * Merges command line, environment, config file, keyring and built-in defaults into one checked
 * Settings object, and writes the dialog's values back to the config file and the keyring. While
 * loading, each value travels with a text that says where it came from; these texts end up in
 * Settings::sources, and the keyring step, overridden() and reloadSettings() decide by how they
 * begin. Storing changes no Settings object, so new values show only after a reload.
 */
#include "core/config/settings.h"

#include <algorithm>

#include "core/config/appearance.h"
#include "core/config/keyring.h"
#include "core/config/ui_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <utility>

namespace kestrova {

// The comparison is exact. It relies on loadSettings() having cut trailing slashes, so the
// placeholder typed with a slash at its end still counts as no site.
bool Settings::hasSite() const
{
    return !siteBaseUrl.isEmpty() && siteBaseUrl != QLatin1String(kDefaultSiteBaseUrl);
}
namespace {

// A setting as text, not yet checked, with its source for error messages and Settings::sources.
struct Value {
    QString text;
    QString source;
};

// A space (0x20) counts as printable and nothing is trimmed, so a space followed by "7" is a valid
// pair, while "7" alone or any character above 0x7e is refused.
bool isPrintableAsciiPair(const QString& s)
{
    if (s.size() != 2)
        return false;
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// These two must stay the beginnings of the source texts that pick() builds in loadSettings(). If
// they differ, overridden() returns false, the keyring replaces secrets from the environment, and
// a reload loses the command line values.
const QString kCommandLine = QStringLiteral("command line");
const QString kEnvironment = QStringLiteral("environment");

} // namespace

// storeSettings() writes these names to the config file and loadSettings() accepts exactly them,
// so both places have to change together.
QString publishMethodName(PublishMethod method)
{
    return method == PublishMethod::rest ? QStringLiteral("rest") : QStringLiteral("endpoint");
}

// A key without an entry in `sources` has an empty source and counts as not overridden, as do
// "keyring" and "not read" sources.
bool Settings::overridden(const QString& key) const
{
    const QString source = sources.value(key);
    return source.startsWith(kCommandLine) || source.startsWith(kEnvironment);
}

QString defaultConfigFile(const QProcessEnvironment& env)
{
    // A variable that is set but empty is treated like a missing one.
    QString base = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = env.value(QStringLiteral("HOME"), QDir::homePath()) + QStringLiteral("/.config");
    return base + QStringLiteral("/kestrova/kestrova.conf");
}

// Joining works without a separator because siteBaseUrl has no trailing slash and the path brings
// its own leading one.
QString Settings::pageAddress(const QString& setting, const QString& defaultPath) const
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return siteBaseUrl + defaultPath;
    if (text.startsWith(QLatin1Char('/')))
        return siteBaseUrl + text;
    return text;
}

bool isPageSetting(const QString& setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return true;
    // Two leading slashes would start a host name in a URL, not a path below the site, so that
    // form is refused.
    if (text.startsWith(QLatin1Char('/')))
        return !text.startsWith(QLatin1String("//")) && QUrl(text, QUrl::StrictMode).isValid();
    // A bare word such as "about" parses as a relative URL without a host and fails here.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Works in three steps: pick the raw texts, check and normalise them, then fill the result. Any
// malformed value throws, so a caller gets either complete settings or none.
Settings loadSettings(const SettingsOverrides& overrides, const QProcessEnvironment& env, Keyring* keyring)
{
    Settings s;

    // Which config file: --config, then KESTROVA_CONFIG, then the XDG default.
    QString configSource;
    if (overrides.configFile) {
        s.configFile = *overrides.configFile;
        configSource = QStringLiteral("--config");
    } else if (env.contains(QStringLiteral("KESTROVA_CONFIG"))) {
        s.configFile = env.value(QStringLiteral("KESTROVA_CONFIG"));
        configSource = QStringLiteral("KESTROVA_CONFIG");
    } else {
        s.configFile = defaultConfigFile(env);
    }
    // Only a file that was asked for by name has to exist. A missing default file is normal and
    // leaves `file` empty below, so pick() goes on to the defaults.
    if (!configSource.isEmpty() && !QFileInfo(s.configFile).isFile())
        throw SettingsError(QStringLiteral("config file %1 (from %2) does not exist or is not a file")
                                .arg(s.configFile, configSource).toStdString());

    std::optional<QSettings> file;
    if (QFileInfo(s.configFile).isFile()) {
        file.emplace(s.configFile, QSettings::IniFormat);
        if (file->status() != QSettings::NoError)
            throw SettingsError(QStringLiteral("config file %1 cannot be read").arg(s.configFile).toStdString());
    }

    // The first place that has the value wins, even if the value is empty. With
    // KESTROVA_TRASH_DAYS set to nothing, the environment supplies an empty text, the config file
    // and the default 30 are passed over, and the number check further down throws.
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

    // A secret without the keyring: environment, then config file
    // (applyKeyringSecrets puts the keyring in between).
    auto pickSecret = [&](const char* envName, const char* fileKey) -> Value {
        // A secret found nowhere is an empty text with the source "built-in default", not an
        // error.
        return pick(std::nullopt, {}, envName, fileKey, QString());
    };

    const Value site = pick(overrides.site, QStringLiteral("--site"), "KESTROVA_SITE", "site/baseUrl",
                            QString::fromLatin1(kDefaultSiteBaseUrl));
    const Value blocked = pick(std::nullopt, {}, "KESTROVA_BLOCKED_PREFIX", "browser/blockedPrefix",
                               QString::fromLatin1(kDefaultBlockedPrefix));
    const Value method = pick(std::nullopt, {}, "KESTROVA_PUBLISH_METHOD", "publish/method", QStringLiteral("endpoint"));
    const Value user = pick(std::nullopt, {}, "KESTROVA_WP_USER", "publish/user", QString());
    const Value prefix = pick(std::nullopt, {}, "KESTROVA_KEY_TEXT_PREFIX", "notes/keyTextPrefix",
                              QString::fromLatin1(kDefaultKeyTextPrefix));
    const Value suffix = pick(std::nullopt, {}, "KESTROVA_KEY_TEXT_SUFFIX", "notes/keyTextSuffix",
                              QString::fromLatin1(kDefaultKeyTextSuffix));
    const Value startPage = pick(std::nullopt, {}, "KESTROVA_START_PAGE", "site/startPage", QString());
    const Value listPage = pick(std::nullopt, {}, "KESTROVA_LIST_PAGE", "site/listPage", QString());
    const Value language = pick(overrides.uiLanguage, QStringLiteral("--lang"), "KESTROVA_LANG", "ui/language",
                                QString::fromLatin1(kDefaultUiLanguage));
    const Value trashDays = pick(std::nullopt, {}, "KESTROVA_TRASH_DAYS", "notes/trashDays", QStringLiteral("30"));
    const Value appearance = pick(overrides.appearance, QStringLiteral("--appearance"), "KESTROVA_APPEARANCE",
                                  "ui/appearance", QString::fromLatin1(kDefaultAppearance));

    // The slashes go because every address is made by appending a path that starts with one.
    QString base = site.text.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // An address without a scheme is relative to QUrl and is refused here, as is one without a
    // host.
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw SettingsError(QStringLiteral("site base address \"%1\" (%2) is not an absolute http(s) URL")
                                .arg(site.text, site.source).toStdString());
    for (const Value* page : {&startPage, &listPage})
        if (!isPageSetting(page->text))
            throw SettingsError(QStringLiteral("page address \"%1\" (%2) is neither a path nor an absolute http(s) URL")
                                    .arg(page->text, page->source).toStdString());
    // Prefix and suffix are checked and kept untrimmed, since a space may be one of the two
    // characters.
    if (!isPrintableAsciiPair(prefix.text))
        throw SettingsError(QStringLiteral("key-text prefix (%1) must be two printable ASCII characters")
                                .arg(prefix.source).toStdString());
    if (!isPrintableAsciiPair(suffix.text))
        throw SettingsError(QStringLiteral("key-text suffix (%1) must be two printable ASCII characters")
                                .arg(suffix.source).toStdString());

    // The normalised text is what gets checked and kept, so " DE " becomes "de"; the error message
    // quotes the text as it was entered.
    const QString languageText = language.text.trimmed().toLower();
    if (!isUiLanguageSetting(languageText))
        throw SettingsError(QStringLiteral("interface language \"%1\" (%2) must be de, en or system")
                                .arg(language.text, language.source).toStdString());
    Appearance look = Appearance::kestrova;
    if (!parseAppearance(appearance.text, &look))
        throw SettingsError(QStringLiteral("appearance \"%1\" (%2) must be kestrova, dark or high-contrast")
                                .arg(appearance.text, appearance.source).toStdString());

    // An unknown method is an error and does not fall back to the endpoint, so a typing mistake
    // cannot send notes another way.
    const QString methodText = method.text.trimmed().toLower();
    if (methodText == QLatin1String("endpoint"))
        s.publishMethod = PublishMethod::endpoint;
    else if (methodText == QLatin1String("rest"))
        s.publishMethod = PublishMethod::rest;
    else
        throw SettingsError(QStringLiteral("publishing method \"%1\" (%2) must be endpoint or rest")
                                .arg(method.text, method.source).toStdString());

    // Only the secret of the chosen method is looked up (one keyring question).
    const Value key = s.publishMethod == PublishMethod::endpoint
        ? pickSecret("KESTROVA_SUBMISSION_KEY", kSubmissionKeyName)
        : Value{QString(), QStringLiteral("not read (publishing method rest)")};
    // The secret that is not looked up stays empty, and its source begins with "not read".
    // overridden() is therefore false for it even when its environment variable is set.
    const Value password = s.publishMethod == PublishMethod::rest
        ? pickSecret("KESTROVA_WP_APP_PASSWORD", kAppPasswordName)
        : Value{QString(), QStringLiteral("not read (publishing method endpoint)")};

    s.siteBaseUrl = base;
    s.blockedPrefix = blocked.text;
    s.submissionKey = key.text;
    s.wpUser = user.text.trimmed();
    s.appPassword = password.text;
    s.uiLanguage = languageText;
    bool daysOk = false;
    // An empty text, "30.5" or a number too large for int clears daysOk; "0" and "3651" convert
    // but fail the range check.
    const int days = trashDays.text.trimmed().toInt(&daysOk);
    if (!daysOk || days < 1 || days > 3650)
        throw SettingsError(QStringLiteral("trash days \"%1\" (%2) must be a number of days from 1 to 3650")
                                .arg(trashDays.text, trashDays.source).toStdString());
    s.trashDays = days;
    s.appearance = appearanceName(look);
    s.startPage = startPage.text.trimmed();
    s.listPage = listPage.text.trimmed();
    // The keys must equal the config file keys, because overridden() and reloadSettings() look
    // values up by them.
    s.sources = {{QStringLiteral("notes/trashDays"), trashDays.source},
                 {QStringLiteral("site/baseUrl"), site.source},
                 {QStringLiteral("site/startPage"), startPage.source},
                 {QStringLiteral("site/listPage"), listPage.source},
                 {QStringLiteral("browser/blockedPrefix"), blocked.source},
                 {QStringLiteral("publish/method"), method.source},
                 {QStringLiteral("publish/user"), user.source},
                 {QString::fromLatin1(kSubmissionKeyName), key.source},
                 {QString::fromLatin1(kAppPasswordName), password.source},
                 {QStringLiteral("notes/keyTextPrefix"), prefix.source},
                 {QStringLiteral("notes/keyTextSuffix"), suffix.source},
                 {QStringLiteral("ui/language"), language.source},
                 {QStringLiteral("ui/appearance"), appearance.source}};
    s.keyTextPrefix = prefix.text;
    s.keyTextSuffix = suffix.text;
    // This has to come after the secrets and `sources` are filled: the call reads the source of
    // the secret and may replace both.
    if (keyring)
        applyKeyringSecrets(s, *keyring);
    return s;
}

void applyKeyringSecrets(Settings& s, Keyring& keyring)
{
    const bool rest = s.publishMethod == PublishMethod::rest;
    const QString name = QString::fromLatin1(rest ? kAppPasswordName : kSubmissionKeyName);
    // A reference, so the assignment below changes the settings themselves.
    QString& value = rest ? s.appPassword : s.submissionKey;
    const QString source = s.sources.value(name);
    if (source.startsWith(kEnvironment))
        return;
    // Three outcomes: with "A" from the config file and "B" in the keyring, "B" replaces it and
    // the source becomes "keyring". With notFound, "A" stays without a log line. With unavailable,
    // "A" stays and the fallback is noted, but only if there is a secret to fall back to.
    const Keyring::Read r = keyring.read(name);
    if (r.status == Keyring::Status::found) {
        value = r.value;
        s.sources.insert(name, QStringLiteral("keyring"));
    } else if (r.status == Keyring::Status::unavailable && !value.isEmpty()) {
        noteKeyringFallback(s.configFile);
    }
}

// Turns the values that came from the command line back into overrides. They are already
// normalised, so they pass the checks unchanged and get the same source text again, which lets the
// next reload recognise them too.
Settings reloadSettings(const Settings& previous, const QProcessEnvironment& env, Keyring* keyring)
{
    SettingsOverrides overrides;
    if (previous.sources.value(QStringLiteral("site/baseUrl")).startsWith(kCommandLine))
        overrides.site = previous.siteBaseUrl;
    if (previous.sources.value(QStringLiteral("ui/language")).startsWith(kCommandLine))
        overrides.uiLanguage = previous.uiLanguage;
    if (previous.sources.value(QStringLiteral("ui/appearance")).startsWith(kCommandLine))
        overrides.appearance = previous.appearance;
    // Passing the file on as an override keeps the run on the same config file, ahead of
    // KESTROVA_CONFIG. A default file created since the last load is read this way as well.
    overrides.configFile = previous.configFile;
    if (!QFileInfo(previous.configFile).isFile() && !env.contains(QStringLiteral("KESTROVA_CONFIG")))
        overrides.configFile.reset(); // the default file, still missing: no error
    return loadSettings(overrides, env, keyring);
}

// The order matters: the keyring is tried first, because its answer decides whether the config
// file will hold a secret and must be restricted before the values are written.
StoreOutcome storeSettings(const QString& configFile, const StoredSettings& values, Keyring* keyring)
{
    StoreOutcome outcome;
    const QFileInfo info(configFile);
    if (!QDir().mkpath(info.absolutePath())) {
        outcome.error = QCoreApplication::translate("Settings", "Der Ordner %1 kann nicht angelegt werden.")
                            .arg(info.absolutePath());
        return outcome;
    }

    // Secrets first: each goes to the keyring, or to the file when none answers.
    struct Secret {
        QString name;
        QString value;
        // Stays false both for a secret the keyring took and for an empty one; in both cases the
        // key is removed from the config file below.
        bool toFile = false;
    };
    Secret secrets[] = {{QString::fromLatin1(kSubmissionKeyName), values.submissionKey},
                        {QString::fromLatin1(kAppPasswordName), values.appPassword}};
    bool anyToFile = false;
    for (Secret& secret : secrets) {
        if (secret.value.isEmpty()) {
            if (keyring)
                keyring->remove(secret.name);
            continue;
        }
        // Decided for each secret on its own, so one may be in the keyring while the other goes to
        // the file.
        secret.toFile = !keyring || !keyring->write(secret.name, secret.value);
        anyToFile = anyToFile || secret.toFile;
    }

    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    if (anyToFile) {
        // The file is owner-only before any secret is written to it.
        QFile file(configFile);
        // ReadWrite creates a missing file but does not truncate an existing one, so keys that are
        // not written here survive.
        if (!file.open(QIODevice::ReadWrite) || !file.setPermissions(ownerOnly)) {
            outcome.error = QCoreApplication::translate("Settings", "Die Einstellungsdatei %1 kann nicht geschrieben werden.")
                                .arg(configFile);
            return outcome;
        }
    }

    {
        // The inner block ends the life of this object before the file's mode is set again below.
        QSettings file(configFile, QSettings::IniFormat);
        file.setValue(QStringLiteral("site/baseUrl"), values.siteBaseUrl);
        for (const auto& [key, page] : {std::pair{QStringLiteral("site/startPage"), values.startPage},
                                        std::pair{QStringLiteral("site/listPage"), values.listPage}}) {
            // Without the key, the next load takes the built-in page, unless the environment names
            // one.
            if (page.trimmed().isEmpty())
                file.remove(key);
            else
                file.setValue(key, page.trimmed());
        }
        file.setValue(QStringLiteral("publish/method"), publishMethodName(values.publishMethod));
        if (values.wpUser.isEmpty())
            file.remove(QStringLiteral("publish/user"));
        else
            file.setValue(QStringLiteral("publish/user"), values.wpUser);
        file.setValue(QStringLiteral("ui/language"), values.uiLanguage);
        file.setValue(QStringLiteral("ui/appearance"), values.appearance);
        // Clamped to the range loadSettings() accepts: 0 is stored as 1 and 9999 as 3650. A value
        // outside it would make the next load throw.
        file.setValue(QStringLiteral("notes/trashDays"), std::clamp(values.trashDays, 1, 3650));
        for (const Secret& secret : secrets) {
            if (secret.toFile)
                file.setValue(secret.name, secret.value);
            else
                file.remove(secret.name);
        }
        // Writes now, so that status() can report a failure; left to the destructor, the write
        // would fail unnoticed.
        file.sync();
        if (file.status() != QSettings::NoError) {
            outcome.error = QCoreApplication::translate("Settings", "Die Einstellungsdatei %1 kann nicht geschrieben werden.")
                                .arg(configFile);
            return outcome;
        }
    }
    if (anyToFile) {
        // Set a second time because QSettings may save by putting a new file in place of the one
        // restricted above.
        if (!QFile::setPermissions(configFile, ownerOnly)) {
            outcome.error = QCoreApplication::translate("Settings",
                                                        "Die Rechte der Einstellungsdatei %1 können nicht auf 600 "
                                                        "gesetzt werden.")
                                .arg(configFile);
            return outcome;
        }
        noteKeyringFallback(configFile);
    }
    // Reached only when every step succeeded; each earlier return leaves ok false and has set an
    // error text.
    outcome.ok = true;
    outcome.secretsInFile = anyToFile;
    return outcome;
}

} // namespace kestrova
