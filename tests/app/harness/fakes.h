/*
 * Stands in for the desktop services with objects that answer from public members, which a test
 * sets before the call. Requests are recorded in public lists and counters where a test may want
 * to check them. An answer normally arrives through the callback before the call returns; the web
 * view and the documents folder can hold it back so that a test chooses the moment. The state
 * keeps pointers to these objects, so they have to outlive it.
 */
#pragma once
// Fakes of the desktop services for state and widget tests. Answers can be
// given at once (the default) or held back until the test releases them.
#include "app/services/platform_services.h"
#include "app/services/web_view_controller.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace kestrova::test {

// Plays both sides of a page view: the app's requests are recorded, and the test reports the
// engine's events itself. loadRequest() starts nothing, so a page begins or ends only when
// pageStarted() or pageFinished() is called.
class FakeWebView : public WebViewController {
public:
    // What the state asked for, in order.
    QList<QUrl> loads;
    int goBackCalls = 0;
    int reloads = 0;
    int forwards = 0;
    JavaScriptMode javaScriptMode = JavaScriptMode::disabled;
    WebViewCreationParams params;
    NavigationDelegate delegate;

    // Answers.
    bool canGoBackAnswer = false;
    std::optional<QString> title = QStringLiteral("Startseite");
    bool holdAnswers = false;                 // queue callbacks instead of answering
    bool throwOnTitle = false;                // the title request fails
    QString selection;                        // the page's selected text
    std::deque<std::function<void()>> held;   // run with releaseOne()/releaseAll()

    void setJavaScriptMode(JavaScriptMode mode) override { javaScriptMode = mode; }
    // The latest delegate replaces the one before; the report methods below go to whichever is set
    // when they are called.
    void setNavigationDelegate(NavigationDelegate d) override { delegate = std::move(d); }
    void loadRequest(const QUrl& url) override { loads.append(url); }
    void canGoBack(std::function<void(bool)> answer) override
    {
        // The member is read when the answer runs, not when it is asked for. Asked while false,
        // set to true and then released, it answers true.
        answerLater([this, answer]() { answer(canGoBackAnswer); });
    }
    void goBack(std::function<void()> accepted) override
    {
        // Counted at the call, even when the acceptance is held back.
        ++goBackCalls;
        answerLater(accepted);
    }
    void getTitle(std::function<void(std::optional<QString>)> answer) override
    {
        // Thrown to the caller before anything is queued, so the callback does not run, whether
        // answers are held or not.
        if (throwOnTitle)
            throw std::runtime_error("page title unavailable");
        answerLater([this, answer]() { answer(title); });
    }
    // There is no widget behind this view, so users of it have to cope with null.
    QWidget* view() override { return nullptr; }
    void reload() override { ++reloads; }
    void goForward() override { ++forwards; }
    QString selectedText() const override { return selection; }

    // Reports of the engine.
    NavigationDecision requestNavigation(const QString& url)
    {
        // Without a handler every address may be navigated to.
        return delegate.onNavigationRequest ? delegate.onNavigationRequest(url) : NavigationDecision::navigate;
    }
    void pageStarted(const QString& url)
    {
        if (delegate.onPageStarted)
            delegate.onPageStarted(url);
    }
    void pageFinished(const QString& url)
    {
        if (delegate.onPageFinished)
            delegate.onPageFinished(url);
    }

    void releaseOne()
    {
        if (held.empty())
            return;
        // Taken out of the queue before it runs, so a callback that asks again or releases another
        // answer does not meet itself at the front.
        auto f = std::move(held.front());
        held.pop_front();
        f();
    }
    void releaseAll()
    {
        // Also runs answers queued during the release. With holdAnswers on, a callback that asks
        // anew each time would keep this loop going.
        while (!held.empty())
            releaseOne();
    }

private:
    void answerLater(std::function<void()> f)
    {
        // Decided at the time of asking. Turning holdAnswers off does not release what is already
        // held, and later answers then overtake it.
        if (holdAnswers)
            held.push_back(std::move(f));
        else
            f();
    }
};

class FakeWebViewFactory : public WebViewFactory {
public:
    QList<FakeWebView*> created;   // owned by whoever received them
    std::unique_ptr<WebViewController> create(const WebViewCreationParams& params) override
    {
        auto view = std::make_unique<FakeWebView>();
        view->params = params;
        // The address is noted before ownership passes to the caller. The entry stays after the
        // view is deleted, so use it only while its owner keeps the view.
        created.append(view.get());
        return view;
    }
};

class FakeFileDialogs : public FileDialogs {
public:
    struct SaveCall {
        QString title, proposedName;
        QStringList extensions;
    };
    QList<SaveCall> saveCalls;
    QList<QStringList> openCalls;
    std::optional<QString> saveAnswer;   // nullopt: cancelled
    // Left unset, it answers as a cancelled dialog, like saveAnswer.
    std::optional<QString> openAnswer;
    bool throwOnOpen = false;

    void getSavePath(const QString& title, const QString& proposedName, const QStringList& extensions,
                     std::function<void(std::optional<QString>)> answer) override
    {
        saveCalls.append({title, proposedName, extensions});
        answer(saveAnswer);
    }
    void getOpenPath(const QStringList& extensions, std::function<void(std::optional<QString>)> answer) override
    {
        // Recorded before the possible exception, so a failing dialog counts as asked for too.
        openCalls.append(extensions);
        if (throwOnOpen)
            throw std::runtime_error("open dialog failed");
        answer(openAnswer);
    }
};

class FakeDocumentsDirectory : public DocumentsDirectory {
public:
    QString path;
    bool fail = false;
    bool holdAnswer = false;
    // Room for one answer: a second request while holding replaces the first. The test runs it by
    // calling held().
    std::function<void()> held;
    void documentsPath(std::function<void(QString)> answer) override
    {
        // Failure wins over holding: the exception leaves at once and held stays as it was.
        if (fail)
            throw std::runtime_error("no documents folder");
        // The held answer reads path when it runs, so a path changed in the meantime is the one
        // reported.
        if (holdAnswer)
            held = [this, answer]() { answer(path); };
        else
            answer(path);
    }
};

class FakeUrlLauncher : public UrlLauncher {
public:
    bool answer = true;
    QList<QUrl> asked;
    void canLaunchUrl(const QUrl& url, std::function<void(bool)> reply) override
    {
        asked.append(url);
        reply(answer);
    }
};

class FakeMessageBar : public MessageBar {
public:
    struct Message {
        QString text;
        int seconds;
        // Lets a test compare entries, or the whole list, with expected messages.
        bool operator==(const Message& o) const { return text == o.text && seconds == o.seconds; }
    };
    QList<Message> shown;
    // The action of each message that had one, by its index in `shown`.
    struct Action {
        int index;
        QString text;
        std::function<void()> run;
    };
    QList<Action> actions;
    void show(const QString& text, int seconds) override { shown.append({text, seconds}); }
    void showWithAction(const QString& text, int seconds, const QString& actionText,
                        std::function<void()> action) override
    {
        // Must come before the message is appended: the size is then the index the message is
        // about to get. With two messages shown, the action notes index 2.
        actions.append({int(shown.size()), actionText, std::move(action)});
        shown.append({text, seconds});
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto& m : shown)
            t << m.text;
        return t;
    }
};

// Answers the passphrase questions from its members, at once; records the
// paths asked about.
class FakePassphrasePrompt : public PassphrasePrompt {
public:
    QList<std::optional<QString>> passphraseAnswers; // taken in turn; empty: cancelled
    std::optional<NewPassphrase> newPassphrase;       // nullopt: cancelled
    bool confirm = true;
    QStringList asked, askedNew, askedRemoval, forgotten;

    void askPassphrase(const QString& path, std::function<void(std::optional<QString>)> answer) override
    {
        asked.append(path);
        // Each question uses up one answer. With two in the list, the third question counts as
        // cancelled.
        answer(passphraseAnswers.isEmpty() ? std::nullopt : passphraseAnswers.takeFirst());
    }
    void askNewPassphrase(const QString& path, std::function<void(std::optional<NewPassphrase>)> answer) override
    {
        askedNew.append(path);
        // Unlike the answers above, this one is not used up and serves for each further question.
        answer(newPassphrase);
    }
    void confirmRemoval(const QString& path, std::function<void(bool)> answer) override
    {
        askedRemoval.append(path);
        answer(confirm);
    }
    void forget(const QString& path) override { forgotten.append(path); }
};

class FakeUnsavedChangesPrompt : public UnsavedChangesPrompt {
public:
    Answer answer = Answer::cancel;
    Answer noteAnswer = Answer::save;  // the default button
    bool replaceAnswer = false;        // the default button keeps the file
    QStringList asked;                 // the paths asked about
    int notesAsked = 0;
    QStringList replaceAsked;

    void askSaveChanges(const QString& path, std::function<void(Answer)> reply) override
    {
        asked.append(path);
        reply(answer);
    }
    void askSaveNote(std::function<void(Answer)> reply) override
    {
        // This question comes without a path, so it is only counted.
        ++notesAsked;
        reply(noteAnswer);
    }
    void confirmReplaceUnreadable(const QString& path, std::function<void(bool)> reply) override
    {
        replaceAsked.append(path);
        reply(replaceAnswer);
    }
};

// Stands still until a test assigns time, which makes the dates written into notes predictable.
class FixedClock : public Clock {
public:
    QDateTime time = QDateTime(QDate(2024, 3, 14), QTime(9, 5, 7));
    QDateTime now() const override { return time; }
};

} // namespace kestrova::test
