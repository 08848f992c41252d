// The settings dialog against the demo site: what the check says for each
// publishing method and sign-in, saving to the config file and the keyring
// (or the config file alone when no keyring answers), settings applied to the
// home state at once, the masked secret field, and the language kept for the
// next start.
#include "app/settings/settings_dialog.h"
#include "app/settings/sync_settings_section.h"
#include "core/sync/sync_link.h"
#include "core/sync/sync_password.h"
#include "harness/state_fixture.h"
#include "support/demo_site.h"
#include "support/fake_keyring.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QSpinBox>
#include <QtTest>

#include <filesystem>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// A default-constructed QProcessEnvironment holds no variables at all, so the settings code sees
// just these two and nothing from the session that runs the tests. With home "/tmp/a" the config
// directory becomes "/tmp/a/.config".
QProcessEnvironment bareEnv(const QString& home)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    return env;
}

// Settings as the app reads them at start in this home.
Settings startSettings(const QString& home, const QString& site)
{
    Settings s = loadSettings({}, bareEnv(home));
    // Set after loading, so it replaces whatever address loadSettings() came up with. It changes
    // this copy alone; nothing is written to the config file.
    s.siteBaseUrl = site;
    return s;
}

// Runs one check and returns the report, the first argument of checkFinished. The spy is connected
// before check() is called, so an answer given during the call itself is caught as well.
QString runCheck(SettingsDialogState& state)
{
    QSignalSpy spy(&state, &SettingsDialogState::checkFinished);
    state.check();
    // wait() only notices a signal that arrives after it starts, so an answer already recorded
    // must skip it or the full 15 seconds would pass in vain. The text returned on a timeout makes
    // the caller's comparison fail readably, where first() on an empty spy would be invalid.
    if (spy.isEmpty() && !spy.wait(15000))
        return QStringLiteral("<no answer>");
    return spy.first().first().toString();
}

} // namespace

// QtTest runs each private slot as a test of its own, in the order declared. Every test builds its
// own home and keyring, so none relies on what another one saved.
class TestSettingsDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkSaysWhatWorks();
    void savesToKeyringOrOwnerOnlyFileAndApplies();
    void dialogMasksAndApplies();
    void oneSaveStoresTheSyncPasswordToo();
};

// One dialog state serves all the checks; its fields are overwritten between runs as a user would
// retype them. Nothing is saved here.
void TestSettingsDialog::checkSaysWhatWorks()
{
    DemoSite site;
    QTemporaryDir home;
    QNetworkAccessManager nam;
    FakeKeyring keyring;
    SettingsDialogState state(startSettings(home.path(), site.baseUrl()), &keyring, nam, bareEnv(home.path()));
    // Typed with a slash at the end on purpose: the report has to come out the same as for the
    // bare address.
    state.siteBaseUrl = site.baseUrl() + QStringLiteral("/");
    state.publishMethod = PublishMethod::rest;
    // The part of the report that does not depend on the sign-in. It ends with a line break, so a
    // case's last lines can be appended directly.
    const QString siteLines = QStringLiteral("Die Seite „Kestrova Demo“ antwortet und bietet die WordPress-REST-API an.\n"
                                             "Anwendungspasswörter sind auf der Seite eingeschaltet.\n");

    // One sign-in to try; lastLines is what the report must say after siteLines, and name labels
    // the case when the password turns up in the report.
    struct Case {
        const char* name;
        QString user;
        QString password;
        QString lastLines;
    };
    // The first two sign-ins both succeed and differ only in the right to publish. The other two
    // fail differently: a password the site refuses with 401, and an empty one that is reported as
    // missing.
    const QList<Case> cases{
        {"author", site.wpUser(), site.appPassword(),
         QStringLiteral("Die Anmeldung als „demo“ funktioniert.\nDieser Benutzer darf Beiträge veröffentlichen.")},
        {"subscriber", site.subscriberUser(), site.subscriberPassword(),
         QStringLiteral("Die Anmeldung als „leser“ funktioniert.\nDieser Benutzer darf keine Beiträge veröffentlichen.")},
        {"wrong password", site.wpUser(), QStringLiteral("aaaa bbbb cccc dddd eeee ffff"),
         QStringLiteral("Die Anmeldung wurde abgelehnt (Status 401). Benutzername oder Anwendungspasswort sind falsch, "
                        "oder der Server entfernt den Authorization-Header.")},
        {"no password", site.wpUser(), QString(),
         QStringLiteral("Für die Anmeldung fehlen der Benutzername oder das Anwendungspasswort.")},
    };
    for (const Case& c : cases) {
        state.wpUser = c.user;
        state.appPassword = c.password;
        const QString report = runCheck(state);
        QCOMPARE(report, siteLines + c.lastLines);
        // The report must not show the password. The empty case is left out because contains() is
        // true for an empty string, so the test would fail there whatever the report says.
        if (!c.password.isEmpty())
            QVERIFY2(!report.contains(c.password), c.name);
    }

    state.publishMethod = PublishMethod::endpoint;
    // Any key will do: the report says that the site tests the key only when publishing, so this
    // check cannot call it right or wrong.
    state.submissionKey = QStringLiteral("irgendwas");
    QCOMPARE(runCheck(state), siteLines + QStringLiteral("Den Übermittlungsschlüssel prüft die Seite erst beim Veröffentlichen."));

    // An address below the site's root: the server answers, but there is no REST API under that
    // path. This must read differently from a server that cannot be reached.
    state.siteBaseUrl = site.baseUrl() + QStringLiteral("/welcome");
    QVERIFY(runCheck(state).startsWith(QStringLiteral("Die Seite antwortet (Status 404), bietet unter /wp-json/ aber keine")));
    // Nobody listens on this port, so the connection fails. Only the start of the report is
    // compared, since the reason after the colon is not fixed by this test.
    state.siteBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(unusedLocalPort());
    QVERIFY(runCheck(state).startsWith(QStringLiteral("Die Seite ist nicht erreichbar: ")));
    state.siteBaseUrl = QStringLiteral("kein-url");
    QCOMPARE(runCheck(state), QStringLiteral("Die Site-Adresse ist keine vollständige http- oder https-Adresse."));
}

// The steps build on each other through one config file. The first save writes it, the reopened
// and the fallback state start from the settings that save returned, and the last state loads the
// file as the fallback save left it.
void TestSettingsDialog::savesToKeyringOrOwnerOnlyFileAndApplies()
{
    QTemporaryDir home;
    QNetworkAccessManager nam;
    const Settings start = startSettings(home.path(), QStringLiteral("http://alt.example"));
    const QString conf = start.configFile;

    // A keyring that answers.
    FakeKeyring keyring;
    SettingsDialogState state(start, &keyring, nam, bareEnv(home.path()));
    state.siteBaseUrl = QStringLiteral(" https://wp.example/ ");
    state.publishMethod = PublishMethod::rest;
    state.wpUser = QStringLiteral("anna");
    state.appPassword = QStringLiteral("abcd efgh ijkl mnop qrst uvwx");
    SettingsDialogState::SaveResult saved = state.save();
    QVERIFY2(saved.ok, qPrintable(saved.message));
    // A failing QVERIFY leaves the test function, so applied is known to hold a value before it is
    // dereferenced below.
    QVERIFY(saved.applied);
    QCOMPARE(saved.applied->siteBaseUrl, QStringLiteral("https://wp.example"));
    QCOMPARE(saved.applied->publishMethod, PublishMethod::rest);
    QCOMPARE(saved.applied->wpUser, QStringLiteral("anna"));
    QCOMPARE(saved.applied->appPassword, state.appPassword);
    QCOMPARE(keyring.secrets.value(QString::fromLatin1(kAppPasswordName)), state.appPassword);
    QVERIFY(saved.message.contains(QStringLiteral("Neustart")));
    QFile file(conf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read as raw bytes and not through QSettings, so the password would be found under whatever
    // key it stood. Its first group, "abcd", is enough to search for.
    const QByteArray text = file.readAll();
    file.close();
    QVERIFY(text.contains("baseUrl=https://wp.example"));
    QVERIFY(text.contains("method=rest"));
    QVERIFY(!text.contains("abcd"));

    // A new dialog shows the kept secret again.
    SettingsDialogState reopened(*saved.applied, &keyring, nam, bareEnv(home.path()));
    QCOMPARE(reopened.appPassword, state.appPassword);

    // A keyring that does not answer: the secret goes to the owner-only file.
    FakeKeyring silent;
    silent.answers = false;
    SettingsDialogState fallback(*saved.applied, &silent, nam, bareEnv(home.path()));
    // The settings passed in still carry the password from the first save, yet the field is empty.
    // So the dialog fills it from the keyring and not from those settings, and a silent keyring
    // leaves it blank.
    QVERIFY(fallback.appPassword.isEmpty());
    fallback.appPassword = QStringLiteral("zzzz yyyy xxxx wwww vvvv uuuu");
    saved = fallback.save();
    QVERIFY2(saved.ok, qPrintable(saved.message));
    QVERIFY(saved.message.contains(QStringLiteral("Kein Schlüsselbund erreichbar")));
    // Only the password differs from the settings already applied, so no restart is mentioned. The
    // first save, which also changed the address, did mention it.
    QVERIFY(!saved.message.contains(QStringLiteral("Neustart")));
    QCOMPARE(saved.applied->appPassword, fallback.appPassword);
    // The mask keeps the nine read, write and execute bits. 0600 is octal: the owner may read and
    // write, the group and others may do nothing.
    QCOMPARE(static_cast<int>(std::filesystem::status(conf.toStdString()).permissions() & std::filesystem::perms::all),
             0600);

    // A value set by the environment is named; a malformed address is refused.
    QProcessEnvironment env = bareEnv(home.path());
    // The same environment goes to loadSettings() and to the dialog state, so the value and the
    // note about it agree. As bareEnv() adds no other setting, exactly one note is expected.
    env.insert(QStringLiteral("KESTROVA_WP_USER"), QStringLiteral("aus-env"));
    SettingsDialogState overridden(loadSettings({}, env, &keyring), &keyring, nam, env);
    QCOMPARE(overridden.overrideNotes(),
             QStringList{QStringLiteral("Die Umgebungsvariable KESTROVA_WP_USER gibt den Benutzernamen vor; ein hier "
                                        "gespeicherter Wert gilt erst ohne sie.")});
    // Saved, the dialog's own line says it; the save's message does not repeat it.
    saved = overridden.save();
    QVERIFY(saved.ok);
    QVERIFY2(!saved.message.contains(QStringLiteral("Umgebungsvariable")), qPrintable(saved.message));
    overridden.siteBaseUrl = QStringLiteral("ftp://x");
    saved = overridden.save();
    QVERIFY(!saved.ok);
    // A refused save hands back no settings, so the caller has nothing it could apply by mistake.
    QVERIFY(!saved.applied);
}

void TestSettingsDialog::dialogMasksAndApplies()
{
    DemoSite site;
    StateFixture f(site.baseUrl());
    f.settings.configFile = f.home.path() + QStringLiteral("/kestrova.conf");
    // The state must know the config file before the dialog state is built from its settings; the
    // save below writes to that path.
    f.state->applySettings(f.settings);
    FakeKeyring keyring;
    keyring.secrets.insert(QString::fromLatin1(kSubmissionKeyName), QStringLiteral("geheim-123"));
    SettingsDialogState state(f.state->settings(), &keyring, f.network, bareEnv(f.home.path()));
    // The callback is how a save reaches the running app. The later checks on f.state and its
    // notes store hold only because of it.
    SettingsDialog dialog(&state, [&f](const Settings& s) { f.state->applySettings(s); });

    QCOMPARE(dialog.secretField()->text(), QStringLiteral("geheim-123"));
    QCOMPARE(dialog.secretField()->echoMode(), QLineEdit::Password);
    // The dialog is never shown here, so isVisible() would be false for every field. isVisibleTo()
    // tells whether the field would appear if the dialog did.
    QVERIFY(!dialog.userField()->isVisibleTo(&dialog));
    dialog.revealButton()->click();
    QCOMPARE(dialog.secretField()->echoMode(), QLineEdit::Normal);
    dialog.revealButton()->click();
    QCOMPARE(dialog.secretField()->echoMode(), QLineEdit::Password);

    // Switch to the REST method, fill in, check, save.
    dialog.methodBox()->setCurrentIndex(dialog.methodBox()->findData(QStringLiteral("rest")));
    QVERIFY(dialog.userField()->isVisibleTo(&dialog));
    // The one secret field now stands for the application password, and the keyring has none. The
    // submission key must not be carried over into it.
    QVERIFY(dialog.secretField()->text().isEmpty());
    dialog.userField()->setText(site.wpUser());
    dialog.secretField()->setText(site.appPassword());
    // Connected before the click, so the answer cannot slip by between the click and the wait.
    QSignalSpy checked(&state, &SettingsDialogState::checkFinished);
    dialog.checkButton()->click();
    QVERIFY(checked.wait(15000));
    QVERIFY2(dialog.reportLabel()->text().contains(QStringLiteral("Die Anmeldung als „demo“ funktioniert.")),
             qPrintable(dialog.reportLabel()->text()));

    // The language and the look are kept for the next start; the running
    // window stays as it is.
    QCOMPARE(dialog.languageBox()->currentData().toString(), QStringLiteral("de"));
    QCOMPARE(dialog.appearanceBox()->currentText(), QStringLiteral("Kestrova"));
    QCOMPARE(dialog.appearanceBox()->count(), 3);
    dialog.languageBox()->setCurrentIndex(dialog.languageBox()->findData(QStringLiteral("en")));
    dialog.appearanceBox()->setCurrentIndex(dialog.appearanceBox()->findText(QStringLiteral("Hoher Kontrast")));
    // The trash's days, kept and used by the running store at once.
    auto* days = dialog.findChild<QSpinBox*>(QStringLiteral("trashDaysField"));
    QVERIFY(days);
    QCOMPARE(days->value(), 30);
    days->setValue(7);
    dialog.saveButton()->click();
    // The new number has to arrive in three places: the config file, the settings of the running
    // state and the notes store.
    QCOMPARE(QSettings(f.settings.configFile, QSettings::IniFormat).value(QStringLiteral("notes/trashDays")).toInt(), 7);
    QCOMPARE(f.state->settings().trashDays, 7);
    QCOMPARE(f.state->notesStore()->trashDays(), 7);
    const QSettings written(f.settings.configFile, QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("ui/language")).toString(), QStringLiteral("en"));
    QCOMPARE(written.value(QStringLiteral("ui/appearance")).toString(), QStringLiteral("high-contrast"));
    QVERIFY2(dialog.reportLabel()->text().endsWith(QStringLiteral("Die Sprache wechselt beim nächsten Start.\n"
                                                                  "Das Erscheinungsbild wechselt beim nächsten Start.")),
             qPrintable(dialog.reportLabel()->text()));
    QCOMPARE(f.state->settings().appearance, QStringLiteral("high-contrast"));
    QCOMPARE(f.state->settings().publishMethod, PublishMethod::rest);
    QCOMPARE(f.state->settings().wpUser, site.wpUser());
    QCOMPARE(f.state->settings().appPassword, site.appPassword());
    // The other method's secret stays.
    QCOMPARE(keyring.secrets.value(QString::fromLatin1(kSubmissionKeyName)), QStringLiteral("geheim-123"));
    QVERIFY(dialog.reportLabel()->text().startsWith(QStringLiteral("Gespeichert.")));
}

// "Speichern" stores every field of the dialog, the sync section's password
// included, not only "Verknüpfen" does.
void TestSettingsDialog::oneSaveStoresTheSyncPasswordToo()
{
    QTemporaryDir home;
    // Set in the process itself, because SyncLinkStore() below is given neither a path nor an
    // environment. It stands before everything that might look up the data directory.
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    Settings settings;
    settings.siteBaseUrl = QStringLiteral("http://127.0.0.1:9");
    settings.configFile = home.filePath(QStringLiteral("kestrova.conf"));
    FakeKeyring keyring;
    QNetworkAccessManager nam;
    SettingsDialogState state(settings, &keyring, nam, bareEnv(home.path()));
    // No function to apply the settings is given, so saving has to work without one.
    SettingsDialog dialog(&state, {});
    const QString notesFile = home.filePath(QStringLiteral("kestrova.notelist.txt"));
    auto* section = new SyncSettingsSection(notesFile, nullptr, &keyring, settings.configFile);
    // The dialog runs this function when it saves; without it the section's fields would be left
    // out of "Speichern".
    dialog.addSection(section, [section]() { section->saveWithDialog(); });
    const QString folder = QStringLiteral("http://localhost:8/dav/notes/");
    // Looks the password up anew on each call. The environment passed is empty, so the answer can
    // only come from the keyring or the config file.
    auto password = [&]() {
        return readSyncPassword(folder, QStringLiteral("ich"), QProcessEnvironment(), &keyring, settings.configFile);
    };

    // Nothing filled in: a save links nothing.
    dialog.saveButton()->click();
    QVERIFY(!SyncLinkStore().find(notesFile));

    section->folderField()->setText(folder);
    section->userField()->setText(QStringLiteral("ich"));
    section->passwordField()->setText(QStringLiteral("alt"));
    section->linkButton()->click();
    // Compared as an optional, so a password that was not stored differs from one stored empty.
    QCOMPARE(password(), std::optional<QString>(QStringLiteral("alt")));

    // Only the password changes and "Verknüpfen" is not clicked again, so "neu" can replace "alt"
    // only through the dialog's own save.
    section->passwordField()->setText(QStringLiteral("neu"));
    dialog.saveButton()->click();
    QVERIFY(dialog.reportLabel()->text().startsWith(QStringLiteral("Gespeichert.")));
    QCOMPARE(password(), std::optional<QString>(QStringLiteral("neu")));
    QVERIFY(SyncLinkStore().find(notesFile));
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"
