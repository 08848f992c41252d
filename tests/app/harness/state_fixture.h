#pragma once
// A MyHomePageState wired to fakes, with a captured debug log.
#include "support/debug_log_capture.h"
#include "harness/fakes.h"
#include "harness/state_probe.h"

#include "app/my_home_page_state.h"
#include "core/settings.h"

#include <QNetworkAccessManager>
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
        return s;
    }

    FakeWebView& web() { return *static_cast<FakeWebView*>(state->webViewController()); }
    StateProbe probe() { return StateProbe(*state); }
};

} // namespace kestrova::test
