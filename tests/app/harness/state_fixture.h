#pragma once
// A MyHomePageState wired to fakes, with a captured debug log.
#include "support/debug_log_capture.h"
#include "harness/fakes.h"

#include "app/home/my_home_page_state.h"
#include "core/config/settings.h"
#include "support/wait_until.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <memory>

namespace kestrova::test {

struct StateFixture {
    QTemporaryDir home;
    Settings settings;
    FakeFileDialogs dialogs;
    FakeDocumentsDirectory documents;
    FakeUrlLauncher launcher;
    FakeWebViewFactory webViews;
    FakeMessageBar messages;
    FixedClock clock;
    FakePassphrasePrompt passphrases;
    FakeUnsavedChangesPrompt unsavedChanges;
    QNetworkAccessManager network;
    DebugLogCapture log;
    std::unique_ptr<MyHomePageState> state;

    explicit StateFixture(const QString& site = QStringLiteral("http://127.0.0.1:9"))
    {
        settings.siteBaseUrl = site;
        settings.blockedPrefix = QStringLiteral("https://www.youtube.com");
        settings.submissionKey = QStringLiteral("test-key");
        settings.keyTextPrefix = QStringLiteral("k7");
        settings.keyTextSuffix = QStringLiteral("#Q");
        documents.path = home.path() + QStringLiteral("/Documents");
        state = std::make_unique<MyHomePageState>(settings, services());
    }

    HomeServices services()
    {
        HomeServices s;
        s.fileDialogs = &dialogs;
        s.documentsDirectory = &documents;
        s.urlLauncher = &launcher;
        s.webViewFactory = &webViews;
        s.messageBar = &messages;
        s.clock = &clock;
        s.network = &network;
        s.passphrasePrompt = &passphrases;
        s.unsavedChangesPrompt = &unsavedChanges;
        return s;
    }

    FakeWebView& web() { return *static_cast<FakeWebView*>(state->webViewController()); }
    NotesSession& notes() { return *state->notes(); }
    BrowserState& browser() { return *state->browser(); }

    // Starts the state with its documents folder in place and waits until
    // the start-up load has ended.
    bool startUp(int timeoutMs = 20000)
    {
        QDir().mkpath(documents.path);
        QSignalSpy loads(state->notes(), &NotesSession::loadFinished);
        state->initState();
        return kestrova::test::waitUntil([&]() { return loads.count() > 0; }, timeoutMs);
    }

    // Runs one "Save to my Notes" (saveAs: "Speichern unter") to its end:
    // saved, cancelled or failed, each after its message.
    bool saveNote(bool saveAs = false, int timeoutMs = 20000)
    {
        // A real view reports the start of the welcome page it was asked to load.
        if (!state->browser()->shownPageAddress() && !state->browser()->startPageShown() && state->webViewController())
            web().pageStarted(settings.welcomeUrl());
        QSignalSpy saved(state->notes(), &NotesSession::notesSaved);
        QSignalSpy cancelled(state->notes(), &NotesSession::saveCancelled);
        QSignalSpy failed(state->notes(), &NotesSession::saveFailed);
        state->notes()->saveTextToFile(saveAs);
        return kestrova::test::waitUntil([&]() { return saved.count() + cancelled.count() + failed.count() == 1; },
                               timeoutMs);
    }

    // Opens a file as the home menu's "Öffnen" does, the open dialog
    // answering `answer`, and waits until the load has ended.
    bool open(const std::optional<QString>& answer, int timeoutMs = 20000)
    {
        dialogs.openAnswer = answer;
        QSignalSpy loads(state->notes(), &NotesSession::loadFinished);
        state->notes()->loadInitialFileContent(true);
        return kestrova::test::waitUntil([&]() { return loads.count() > 0; }, timeoutMs);
    }
};

} // namespace kestrova::test
