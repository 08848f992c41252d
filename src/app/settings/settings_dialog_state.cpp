/*
 * Keeps the edited settings between the dialog's fields and their stores, and turns each outcome
 * into sentences for the user. The constructor copies the settings in use and looks up the kept
 * secrets; check() then questions the site in up to two asynchronous steps, while save()
 * validates, stores and reads back within one call. Both steps of a check share a run number, by
 * which a reply to a replaced check is recognised and dropped. current_ is the baseline for
 * override notes and restart hints, and moves forward only after a save whose settings could be
 * read back.
 */
#include "app/settings/settings_dialog_state.h"

#include "core/net/secret_mask.h"
#include "core/site/site_check.h"
#include "core/site/wp_post_service.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QUrl>

namespace kestrova {
namespace {

// Removes outer whitespace first and then every trailing slash, so that callers can append a path
// with exactly one: " host/blog// " becomes "host/blog". Text made of slashes alone ends up empty.
QString trimmedBase(QString text)
{
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

bool isSiteAddress(const QString& text)
{
    // Judges the same trimmed form that check() and save() go on to use. Strict parsing refuses
    // text that the tolerant mode would repair. "host/blog" fails as relative because it has no
    // scheme; an upper-case scheme passes, since QUrl stores schemes in lower case.
    const QUrl url(trimmedBase(text), QUrl::StrictMode);
    return url.isValid() && !url.isRelative() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// The two secrets are not copied from `current` but looked up again where they are kept, so that
// save() cannot write a value that only the environment gave.
SettingsDialogState::SettingsDialogState(const Settings& current, Keyring* keyring, QNetworkAccessManager& network,
                                         QProcessEnvironment env, QObject* parent)
    : QObject(parent)
    , siteBaseUrl(current.siteBaseUrl)
    , publishMethod(current.publishMethod)
    , wpUser(current.wpUser)
    , uiLanguage(current.uiLanguage)
    , appearance(current.appearance)
    , startPage(current.startPage)
    , listPage(current.listPage)
    , trashDays(current.trashDays)
    , current_(current)
    , keyring_(keyring)
    , network_(network)
    , env_(std::move(env))
{
    // The kept secrets: keyring first, then the config file.
    std::optional<QSettings> file;
    // Without a config file `file` stays empty, and a secret that the keyring does not supply
    // starts as an empty string.
    if (QFileInfo(current.configFile).isFile())
        file.emplace(current.configFile, QSettings::IniFormat);
    // Only the status `found` ends the search at the keyring, and then even an empty value wins
    // over the file. With any other status, or no keyring, the config file is asked.
    auto kept = [&](const char* name) {
        if (keyring_) {
            const Keyring::Read r = keyring_->read(QString::fromLatin1(name));
            if (r.status == Keyring::Status::found)
                return r.value;
        }
        return file ? file->value(QString::fromLatin1(name)).toString() : QString();
    };
    appPassword = kept(kAppPasswordName);
    submissionKey = kept(kSubmissionKeyName);
}

// Notes follow the order of the table. A key gets one only if it is overridden and its source
// begins with one of the two prefixes below; what follows the prefix is shown as the origin, so
// "environment X" yields "X". The prefixes must therefore match the wording in Settings::sources,
// or the note silently disappears.
QStringList SettingsDialogState::overrideNotes() const
{
    QStringList notes;
    const struct {
        const char* key;
        const char* what;
    } keys[] = {{"site/baseUrl", QT_TR_NOOP("die Site-Adresse")},
                {"site/startPage", QT_TR_NOOP("die Startseite")},
                {"site/listPage", QT_TR_NOOP("die Listenseite")},
                {"publish/method", QT_TR_NOOP("die Veröffentlichungsart")},
                {"publish/user", QT_TR_NOOP("den Benutzernamen")},
                {kAppPasswordName, QT_TR_NOOP("das Anwendungspasswort")},
                {kSubmissionKeyName, QT_TR_NOOP("den Übermittlungsschlüssel")},
                {"ui/language", QT_TR_NOOP("die Sprache")},
                {"ui/appearance", QT_TR_NOOP("das Erscheinungsbild")},
                {"notes/trashDays", QT_TR_NOOP("die Tage im Papierkorb")}};
    // untranslated: how Settings::sources names them
    const QString environment = QStringLiteral("environment ");
    // untranslated: how Settings::sources names them
    const QString commandLine = QStringLiteral("command line ");
    for (const auto& k : keys) {
        const QString key = QString::fromLatin1(k.key);
        const QString source = current_.sources.value(key);
        if (!current_.overridden(key))
            continue;
        // QT_TR_NOOP in the table only marks the words for translation; the lookup happens here.
        const QString what = tr(k.what);
        if (source.startsWith(environment))
            notes << tr("Die Umgebungsvariable %1 gibt %2 vor; ein hier gespeicherter Wert gilt erst ohne sie.")
                         .arg(source.mid(environment.size()), what);
        else if (source.startsWith(commandLine))
            notes << tr("Die Befehlszeile %1 gibt %2 vor; ein hier gespeicherter Wert gilt erst ohne sie.")
                         .arg(source.mid(commandLine.size()), what);
    }
    return notes;
}

QString SettingsDialogState::masked(QString text) const
{
    // Both secrets are added whichever publishing method is selected. Transport errors pass
    // through here before they enter a report.
    return SecretMask().add(appPassword).add(submissionKey).apply(std::move(text));
}

void SettingsDialogState::check()
{
    // A new number disowns the check before it: if run 1 is pending when run 2 starts, its reply
    // finds checkRun_ at 2 and stops. This comes before the address test, so a bad address also
    // replaces a pending check.
    const int run = ++checkRun_;
    checking_ = true;
    const QString base = trimmedBase(siteBaseUrl);
    if (!isSiteAddress(base)) {
        // Here checkFinished is emitted before check() returns, so a listener has to be connected
        // beforehand.
        finishCheck({tr("Die Site-Adresse ist keine vollständige http- oder https-Adresse.")});
        return;
    }
    // A check that a newer one replaced ends unheard.
    checkRestIndex(network_, base).then(this, [this, run](const RestIndexCheck& index) {
        // A replaced run must not touch checking_ either, because that flag now belongs to the
        // newer run.
        if (run != checkRun_)
            return;
        if (!index.answered) {
            finishCheck({tr("Die Seite ist nicht erreichbar: %1").arg(masked(index.transportError))});
            return;
        }
        QStringList lines;
        if (!index.offersRestApi) {
            lines << tr("Die Seite antwortet (Status %1), bietet unter /wp-json/ aber keine "
                        "WordPress-REST-API an.")
                         .arg(index.status);
        } else {
            lines << (index.name.isEmpty()
                          ? tr("Die Seite antwortet und bietet die WordPress-REST-API an.")
                          : tr("Die Seite „%1“ antwortet und bietet die WordPress-REST-API an.").arg(index.name));
            if (index.applicationPasswords)
                lines << tr("Anwendungspasswörter sind auf der Seite eingeschaltet.");
            else
                lines << tr("Die Seite nennt keine Anwendungspasswörter; sie sind dort vielleicht "
                            "ausgeschaltet.");
        }
        // checkSignInAs() takes over the lines and the duty to call finishCheck(), hence the plain
        // return. The method is read when the reply arrives, not when the check began.
        if (publishMethod == PublishMethod::rest) {
            checkSignInAs(lines);
            return;
        }
        // No request is made for the key. An empty field means a missing key only if nothing
        // overrides it, since a key from the environment is not shown in the field.
        if (submissionKey.isEmpty() && !current_.overridden(QString::fromLatin1(kSubmissionKeyName)))
            lines << tr("Es ist kein Übermittlungsschlüssel eingetragen.");
        else
            lines << tr("Den Übermittlungsschlüssel prüft die Seite erst beim Veröffentlichen.");
        finishCheck(lines);
    });
}

// Second step of a check for the REST method. Missing or unusable credentials end it before a
// request is sent. The user name is trimmed, the password is used as typed.
void SettingsDialogState::checkSignInAs(QStringList lines)
{
    const QString user = wpUser.trimmed();
    if (user.isEmpty() || appPassword.isEmpty()) {
        lines << tr("Für die Anmeldung fehlen der Benutzername oder das Anwendungspasswort.");
        finishCheck(lines);
        return;
    }
    // HTTP Basic authentication joins name and password with a colon, and the first colon ends the
    // name: user "a:b" with password "c" would arrive as user "a" with password "b:c".
    if (user.contains(QLatin1Char(':'))) {
        lines << tr("Ein Benutzername darf keinen Doppelpunkt enthalten.");
        finishCheck(lines);
        return;
    }
    // Takes the current number instead of a new one, so both steps count as one check and a later
    // check() abandons whichever is pending.
    const int run = checkRun_;
    checkSignIn(network_, trimmedBase(siteBaseUrl), user, appPassword)
        .then(this, [this, run, lines, user](const SignInCheck& signIn) mutable {
            if (run != checkRun_)
                return;
            if (!signIn.answered) {
                lines << tr("Die Anmeldung ließ sich nicht prüfen: %1").arg(masked(signIn.transportError));
            } else if (signIn.status == 200) {
                lines << tr("Die Anmeldung als „%1“ funktioniert.").arg(user);
                if (signIn.canPublish)
                    lines << tr("Dieser Benutzer darf Beiträge veröffentlichen.");
                else
                    lines << restStatusHint(403);
            } else if (signIn.status == 401 || signIn.status == 403) {
                lines << tr("Die Anmeldung wurde abgelehnt (Status %1). %2")
                             .arg(signIn.status)
                             .arg(restStatusHint(signIn.status));
            } else {
                // Other statuses, such as 500, say nothing about the credentials, so this is
                // reported as an open question and not as a refusal.
                lines << tr("Die Anmeldung ließ sich nicht prüfen (Status %1).").arg(signIn.status);
            }
            finishCheck(lines);
        });
}

void SettingsDialogState::finishCheck(const QStringList& lines)
{
    // Cleared before the signal, so that a slot sees the check as ended and may start the next
    // one.
    checking_ = false;
    Q_EMIT checkFinished(lines.join(QLatin1Char('\n')));
}

// Every early return leaves ok false and `applied` empty, so the caller has settings to adopt only
// after full success. Both validations come before storeSettings(), so invalid input writes
// nothing.
SettingsDialogState::SaveResult SettingsDialogState::save()
{
    SaveResult result;
    const QString base = trimmedBase(siteBaseUrl);
    if (!isSiteAddress(base)) {
        result.message = tr("Die Site-Adresse muss eine vollständige http- oder https-Adresse sein.");
        return result;
    }
    if (!isPageSetting(startPage) || !isPageSetting(listPage)) {
        result.message = tr("Start- und Listenseite müssen leer sein, ein Pfad wie „/liste/“ oder eine "
                            "vollständige http- oder https-Adresse.");
        return result;
    }
    // Address, pages and user name are stored in trimmed form, while the secrets stay exactly as
    // typed. The public fields themselves are not rewritten.
    StoredSettings values;
    values.siteBaseUrl = base;
    values.startPage = startPage.trimmed();
    values.listPage = listPage.trimmed();
    values.publishMethod = publishMethod;
    values.wpUser = wpUser.trimmed();
    values.appPassword = appPassword;
    values.submissionKey = submissionKey;
    values.uiLanguage = uiLanguage;
    values.appearance = appearance;
    values.trashDays = trashDays;
    const StoreOutcome stored = storeSettings(current_.configFile, values, keyring_);
    if (!stored.ok) {
        result.message = stored.error;
        return result;
    }
    // The settings are read back instead of being built from `values`, because the command line
    // and environment still outrank stored ones: a saved "en" has no effect while one of them sets
    // the language.
    Settings applied;
    try {
        applied = reloadSettings(current_, env_, keyring_);
    } catch (const SettingsError& e) {
        // The values are already stored at this point. current_ keeps the old baseline, so a later
        // successful save still compares with the settings in use.
        result.message = tr("Gespeichert, aber die Einstellungen lassen sich nicht lesen: %1")
                             .arg(QString::fromStdString(e.what()));
        return result;
    }
    QStringList lines{tr("Gespeichert.")};
    if (stored.secretsInFile)
        lines << tr("Kein Schlüsselbund erreichbar: Die Geheimnisse stehen in der Einstellungsdatei %1, "
                    "nur für Sie lesbar.")
                     .arg(current_.configFile);
    // The dialog shows the overrides in a line of their own, once.
    if (applied.siteBaseUrl != current_.siteBaseUrl || applied.welcomeUrl() != current_.welcomeUrl())
        lines << tr("Die Beiträge, die Liste und das Veröffentlichen nutzen die neue Adresse sofort; "
                    "die Startseite im Browser-Tab erst nach einem Neustart.");
    // Effective values are compared, so saving a language that is overridden promises no change at
    // the next start.
    if (applied.uiLanguage != current_.uiLanguage)
        lines << tr("Die Sprache wechselt beim nächsten Start.");
    if (applied.appearance != current_.appearance)
        lines << tr("Das Erscheinungsbild wechselt beim nächsten Start.");
    result.ok = true;
    result.message = lines.join(QLatin1Char('\n'));
    result.applied = applied;
    // Has to follow the comparisons above. After a switch from "de" to "en", a second save
    // compares "en" with "en" and gives no language hint.
    current_ = applied;
    return result;
}

} // namespace kestrova
