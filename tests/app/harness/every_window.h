/*
 * Builds the app's main window and dialogs on a StateFixture and hands them out by name. The
 * constructor makes the main window at once. The dialogs are made when first asked for and then
 * kept, so what one call leaves in them is still there at the next. names() lists what show()
 * understands; show() picks the window, puts it into its state, waits until it is on screen and
 * settled, and returns it.
 */
#pragma once
// Every window of the app as a user meets it, made for one look and one
// language: the main window's home screen in each of its tabs, the settings
// dialog with its sync section, the publish dialog (its site out of reach,
// so it shows its warning), the passphrase prompt and Qt's own dialogs.
#include "harness/state_fixture.h"

#include "app/home/my_home_page.h"
#include "app/language/app_translations.h"
#include "app/publish/publish_dialog.h"
#include "app/publish/publisher.h"
#include "app/settings/settings_dialog.h"
#include "app/settings/sync_settings_section.h"
#include "app/widgets/app_theme.h"
#include "core/notes/notes_document.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>

#include <functional>
#include <memory>

namespace kestrova::test {

// One window to look at: `prepare` brings it into the state to check (a
// tab shown, every report filled).
struct ShownWindow {
    QString name;
    QWidget* window = nullptr;
};

// Owns the fixture and the windows made on it. The pointers it gives out are valid only as long as
// this object lives, and callers must not delete them.
class EveryWindow {
public:
    explicit EveryWindow(const QString& language = QStringLiteral("de"))
    {
        // Installed before the fixture and the windows are made: a text fetched through
        // translate() keeps the language in force at that moment.
        translations_.install(language);
        fixture_ = std::make_unique<StateFixture>();
        // Runs the start-up load first, so that it does not come after the document adopted next.
        fixture_->startUp();
        // One note with a long title, a quote and a comment. publishDialog() takes the first note
        // of the list, so the list must not be empty.
        fixture_->state->notesStore()->adoptDocument(
            buildNoteEntry(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)), QStringLiteral("https://www.example.de/seite"),
                           QStringLiteral("Eine Seite mit einem langen Titel"),
                           QStringLiteral("> Ein Zitat\nUnd ein Kommentar dazu")));
        home_ = new MyHomePage(fixture_->state.get());
        // main_ owns the scaffold built around the home page; home_ is a plain pointer that
        // nothing in this class deletes.
        main_.reset(AppTheme::buildScaffoldWithBackground(home_));
        main_->setObjectName(QStringLiteral("mainWindow"));
    }

    StateFixture& fixture() { return *fixture_; }
    MyHomePage* home() const { return home_; }
    QWidget* mainWindow() const { return main_.get(); }

    // The settings dialog with its sync section, every report line filled
    // with its longest text.
    SettingsDialog* settingsDialog()
    {
        // The state, the dialog and its section are made together, once; the state comes first
        // because the dialog is given a pointer to it.
        if (!settings_) {
            settingsState_ = std::make_unique<SettingsDialogState>(fixture_->settings, nullptr, fixture_->network,
                                                                   QProcessEnvironment());
            settings_.reset(new SettingsDialog(settingsState_.get(), {}));
            // The configuration path lies in the fixture's temporary folder and goes away with it.
            section_ = new SyncSettingsSection(fixture_->state->currentFilePath(), nullptr, nullptr,
                                               fixture_->home.path() + QStringLiteral("/k.conf"));
            settings_->addSection(section_);
        }
        return settings_.get();
    }
    // The comma runs settingsDialog() for its effect alone: section_ is null until that call has
    // made the section.
    SyncSettingsSection* syncSection() { return settingsDialog(), section_; }

    // Fills every report of the settings dialog, as the longest answers do.
    void fillSettingsReports()
    {
        // Context and German source text must match the translated entry exactly; translate()
        // returns the source text itself when it finds none.
        const QString longLine = QCoreApplication::translate(
            "SyncSettingsSection", "Verknüpft. Kein Schlüsselbund erreichbar: das Passwort steht in der "
                                   "Einstellungsdatei (nur für Sie lesbar).");
        // Four reports, one per line, are written straight into the label; nothing is saved to
        // bring them about.
        settingsDialog()->reportLabel()->setText(
            QStringList{QCoreApplication::translate("SettingsDialogState", "Gespeichert."),
                        QCoreApplication::translate("SettingsDialogState",
                                                    "Die Beiträge, die Liste und das Veröffentlichen nutzen die neue "
                                                    "Adresse sofort; die Startseite im Browser-Tab erst nach einem "
                                                    "Neustart."),
                        QCoreApplication::translate("SettingsDialogState", "Die Sprache wechselt beim nächsten Start."),
                        QCoreApplication::translate("SettingsDialogState",
                                                    "Das Erscheinungsbild wechselt beim nächsten Start.")}
                .join(QLatin1Char('\n')));
        syncSection()->reportLabel()->setText(longLine + QLatin1Char('\n') + longLine);
    }

    PublishDialog* publishDialog()
    {
        if (!publish_) {
            // A copy of the first note. front() needs a list that is not empty when the dialog is
            // first asked for.
            const NoteEntry entry = fixture_->state->noteElements().front();
            publish_.reset(new PublishDialog(fixture_->state->publisher()->compose(entry)));
        }
        return publish_.get();
    }

    QMessageBox* messageBox()
    {
        // The file name goes in after translation, because the lookup needs the text with its %1
        // still in place.
        if (!box_)
            box_.reset(new QMessageBox(QMessageBox::Warning, QStringLiteral("Kestrova-App"),
                                       QCoreApplication::translate("UnsavedChanges", "Änderungen an %1 speichern?")
                                           .arg(QStringLiteral("kestrova.notelist.txt")),
                                       QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel));
        return box_.get();
    }

    QInputDialog* passphraseDialog()
    {
        if (!input_) {
            input_.reset(new QInputDialog());
            input_->setLabelText(QStringLiteral("Passphrase"));
            input_->setTextEchoMode(QLineEdit::Password);
        }
        return input_.get();
    }

    QFileDialog* fileDialog()
    {
        if (!files_) {
            files_.reset(new QFileDialog());
            // A native dialog would not be made of Qt widgets that a test can look into. The
            // option is set before the other properties and before the dialog is shown.
            files_->setOption(QFileDialog::DontUseNativeDialog);
            // startUp() has created this folder, so the dialog has a real place to list.
            files_->setDirectory(fixture_->documents.path);
        }
        return files_.get();
    }

    // The windows to check, each brought into view in turn by `show`.
    QStringList names() const
    {
        // The three tabs must stay first and in the order of the tab bar, since show() uses a
        // name's position here as the tab index.
        return {QStringLiteral("browser tab"), QStringLiteral("notes tab"), QStringLiteral("posts tab"),
                QStringLiteral("settings dialog"), QStringLiteral("publish dialog"), QStringLiteral("message box"),
                QStringLiteral("passphrase"), QStringLiteral("file dialog")};
    }

    // Shows one of them at `size` (an empty size: its own).
    QWidget* show(const QString& name, const QSize& size = {})
    {
        QWidget* w = nullptr;
        if (name.endsWith(QLatin1String(" tab"))) {
            w = main_.get();
            // For example, "notes tab" stands at position 1 and so selects tab 1.
            home_->tabBar()->setCurrentIndex(names().indexOf(name));
        } else if (name == QLatin1String("settings dialog")) {
            w = settingsDialog();
            // Filled again at each showing, so the long texts are there whatever the labels held
            // before.
            fillSettingsReports();
        } else if (name == QLatin1String("publish dialog")) {
            w = publishDialog();
        } else if (name == QLatin1String("message box")) {
            w = messageBox();
        } else if (name == QLatin1String("passphrase")) {
            w = passphraseDialog();
        } else {
            // Every name not matched above ends here, so a new window needs a branch of its own
            // before this one.
            w = fileDialog();
        }
        // A default QSize is -1 by -1 and not valid, which leaves the window's size alone.
        if (size.isValid())
            w->resize(size);
        w->show();
        // qFail() records the failure but does not by itself leave this function, so the window is
        // still returned.
        if (!QTest::qWaitForWindowExposed(w))
            QTest::qFail(qPrintable(name + QStringLiteral(" was not shown")), __FILE__, __LINE__);
        // Widgets of the active window paint with the active colours of the palette, not the
        // inactive ones.
        QApplication::setActiveWindow(w);
        // Layouts settle, on-demand pages are made, fits are done.
        for (int i = 0; i < 5; ++i) {
            // Handling one event can post others, such as a new layout request, so one pass is not
            // enough; five rounds wait about 50 ms in all.
            QApplication::processEvents();
            QTest::qWait(10);
        }
        return w;
    }

private:
    // Members are destroyed from the last to the first: the dialogs go before the settings state,
    // the main window before the fixture, and the translations last. Keep that order when adding
    // one.
    AppTranslations translations_;
    std::unique_ptr<StateFixture> fixture_;
    MyHomePage* home_ = nullptr;
    std::unique_ptr<QWidget> main_;
    std::unique_ptr<SettingsDialogState> settingsState_;
    std::unique_ptr<SettingsDialog> settings_;
    // Set together with settings_ and null before that; read it through syncSection().
    SyncSettingsSection* section_ = nullptr;
    std::unique_ptr<PublishDialog> publish_;
    std::unique_ptr<QMessageBox> box_;
    std::unique_ptr<QInputDialog> input_;
    std::unique_ptr<QFileDialog> files_;
};

} // namespace kestrova::test
