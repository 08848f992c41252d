// The interface in German and in English: the main window on the real
// platform services, a message, the settings dialog, and Qt's own texts (a
// message box's buttons, a line edit's menu, the web view's actions) in the
// language chosen.
#include "app/home/main_window.h"
#include "app/home/my_home_page.h"
#include "app/home/my_home_page_state.h"
#include "app/home/platform_registration.h"
#include "app/language/app_translations.h"
#include "app/notes/notes_tab.h"
#include "app/services/qt_services.h"
#include "app/services/qt_web_view.h"
#include "app/settings/settings_dialog.h"
#include "app/widgets/message_bar_widget.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace kestrova;

namespace {

QStringList actionTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* a : actions)
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

// The texts of the buttons of the modal dialog that `open` brings up, without
// their mnemonic marks; the dialog is then closed as by its No or Cancel.
QStringList buttonsOfModalDialog(const std::function<void()>& open)
{
    QStringList texts;
    bool seen = false;
    // The dialog runs its own event loop: a timer looks for it from inside.
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        seen = true;
        for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            texts << b->text().remove(QLatin1Char('&'));
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            box->done(QMessageBox::No);
        else
            dialog->reject();
    });
    poll.start();
    open();
    if (!kestrova::test::waitUntil([&]() { return seen && !QApplication::activeModalWidget(); }, 10000))
        texts.clear();
    return texts;
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void interfaceSpeaksTheLanguage_data();
    void interfaceSpeaksTheLanguage();

private:
    QTemporaryDir home_;
};

void TestLanguage::initTestCase()
{
    // The window reads its start-up notes file from the documents folder and
    // may ask the keyring: neither must be the user's.
    qputenv("HOME", home_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("KESTROVA_KEYRING", "off");
}

void TestLanguage::interfaceSpeaksTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QString>("secondTab");
    QTest::addColumn<QString>("emptyNotes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("dialogTexts"); // title, language label, restart note
    QTest::addColumn<QStringList>("confirm");     // Qt's Yes and No of the removal question
    QTest::addColumn<QString>("cancel");          // Qt's Cancel of the passphrase dialog
    QTest::addColumn<QString>("copy");            // a line edit's context menu
    QTest::addColumn<QStringList>("webActions");  // the web view's Back and Reload

    QTest::newRow("de") << "de"
                        << QStringList{"Rückgängig", "Wiederholen", "Öffnen", "Text speichern / aktualisieren", "Speichern unter",
                                       "Anzeige aktualisieren", "Jetzt synchronisieren", "Passphrase festlegen …",
                                       "Passphrase entfernen", "Exportieren …", "Importieren …", "Papierkorb …", "Einstellungen …"}
                        << ".. my Notes (local file)" << "Liste der Notizen ist leer."
                        << "Diese Notizdatei hat keine Passphrase."
                        << QStringList{"Einstellungen", "Sprache", "Gilt nach einem Neustart."}
                        << QStringList{"Ja", "Nein"} << "Abbrechen" << "&Kopieren"
                        << QStringList{"Zurück", "Neu laden"};
    QTest::newRow("en") << "en"
                        << QStringList{"Undo", "Redo", "Open", "Save / Update Text", "Save As", "Refresh View", "Sync now",
                                       "Set Passphrase …", "Remove Passphrase", "Export …", "Import …", "Trash …", "Settings …"}
                        << ".. my Notes (local file)" << "The list of notes is empty."
                        << "This notes file has no passphrase."
                        << QStringList{"Settings", "Language", "Applies after a restart."}
                        << QStringList{"Yes", "No"} << "Cancel" << "&Copy" << QStringList{"Back", "Reload"};
}

void TestLanguage::interfaceSpeaksTheLanguage()
{
    QFETCH(QString, language);
    AppTranslations translations;
    QVERIFY(translations.install(language));
    if (language == QLatin1String("de"))
        QVERIFY2(translations.loaded().contains(QStringLiteral("qtbase_de.qm")),
                 qPrintable(AppTranslations::qtTranslationsFolder()));

    Settings settings;
    settings.siteBaseUrl = QStringLiteral("http://127.0.0.1:9");
    settings.blockedPrefix = QStringLiteral("https://www.youtube.com");
    settings.keyTextPrefix = QStringLiteral("k7");
    settings.keyTextSuffix = QStringLiteral("#Q");
    settings.configFile = home_.path() + QStringLiteral("/kestrova.conf");
    settings.uiLanguage = language;
    std::unique_ptr<QtPlatform> platform = QtPlatform::bind();
    MainWindow window(settings, *platform);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Widgets: the home menu, a tab, the empty notes list.
    MyHomePage* home = window.homePage();
    QTEST(actionTexts(home->homeMenuActions()), "menu");
    QTEST(home->tabBar()->tabText(1), "secondTab");
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    QFETCH(QString, emptyNotes);
    QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == emptyNotes; }));

    // A message: removing a passphrase from the start-up file, which has none.
    QSignalSpy shown(window.messageBar(), &MessageBarWidget::messageShown);
    window.state()->notes()->removePassphrase();
    QTRY_VERIFY(!shown.isEmpty());
    QTEST(shown.first().first().toString(), "message");

    // A dialog of the app's own, with Qt's buttons in the same language.
    QNetworkAccessManager network;
    SettingsDialogState dialogState(settings, nullptr, network);
    SettingsDialog dialog(&dialogState, {});
    QFETCH(QStringList, dialogTexts);
    QCOMPARE(dialog.windowTitle(), dialogTexts[0]);
    const QList<QLabel*> dialogLabels = dialog.findChildren<QLabel*>();
    for (const QString& text : dialogTexts.mid(1))
        QVERIFY2(std::any_of(dialogLabels.begin(), dialogLabels.end(), [&](QLabel* l) { return l->text() == text; }),
                 qPrintable(text));
    QCOMPARE(dialog.languageBox()->currentData().toString(), language);

    QtPassphrasePrompt prompt(&window);
    QFETCH(QStringList, confirm);
    const QStringList question =
        buttonsOfModalDialog([&]() { prompt.confirmRemoval(home_.path() + "/n.ksvn", [](bool) {}); });
    for (const QString& text : confirm)
        QVERIFY2(question.contains(text), qPrintable(question.join(QLatin1Char('|'))));
    QFETCH(QString, cancel);
    const QStringList asked =
        buttonsOfModalDialog([&]() { prompt.askPassphrase(home_.path() + "/n.ksvn", [](std::optional<QString>) {}); });
    QVERIFY2(asked.contains(cancel), qPrintable(asked.join(QLatin1Char('|'))));

    // Qt's own menus: the address field's, and the web view's actions.
    std::unique_ptr<QMenu> menu(window.findChild<QLineEdit*>(QStringLiteral("addressField"))->createStandardContextMenu());
    QFETCH(QString, copy);
    QVERIFY2(actionTexts(menu->actions()).join(QLatin1Char('|')).contains(copy),
             qPrintable(actionTexts(menu->actions()).join(QLatin1Char('|'))));
    auto* view = qobject_cast<QWebEngineView*>(window.state()->webViewController()->view());
    QVERIFY(view);
    QFETCH(QStringList, webActions);
    QCOMPARE(view->page()->action(QWebEnginePage::Back)->text(), webActions[0]);
    QCOMPARE(view->page()->action(QWebEnginePage::Reload)->text(), webActions[1]);
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
