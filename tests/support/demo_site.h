#pragma once
// Starts the demo site (kestrova-demo-site) for a test and talks to it.
//
//   kestrova::test::DemoSite site;                 // random key, test hooks on
//   Settings s = site.settings();                  // base address + key
//   site.setFeedAnswer({.status = 500, .body = "x"});
//   auto req = site.lastSubmission();              // what the site received
//
// Works with any Q(Core)Application (gtest and Qt Test); the helpers that
// talk HTTP run a local event loop and must be called on a thread that may
// block (the test's main thread).
#include "core/config/settings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace kestrova::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct DemoSiteOptions {
    // The submission key. Not set: a fresh random key of 22 printable ASCII
    // characters. Set to the empty text: the site runs without a key and
    // refuses every submission.
    std::optional<QString> key;
    bool testHooks = true;
    QString blockedPrefix;   // --blocked-prefix; empty: not given
    QString dataDir;         // reuse this data directory; empty: a fresh temporary one, removed at the end
    QStringList extraArgs;

    DemoSiteOptions& withKey(const QString& k) { key = k; return *this; }
    DemoSiteOptions& withoutKey() { key = QString(); return *this; }
    DemoSiteOptions& withoutTestHooks() { testHooks = false; return *this; }
    DemoSiteOptions& withBlockedPrefix(const QString& p) { blockedPrefix = p; return *this; }
    DemoSiteOptions& withDataDir(const QString& d) { dataDir = d; return *this; }
};

// An answer that the feed or the submission endpoint gives instead of its own
// (until cleared).
struct HookAnswer {
    enum class Mode { Normal, Delay, Close };
    int status = 200;
    std::optional<QByteArray> contentType = QByteArray("application/json; charset=UTF-8"); // nullopt: no header
    QByteArray body;
    Mode mode = Mode::Normal;
    int delayMs = 0;                          // Delay: wait before answering
    std::optional<int> bodyBytesBeforeClose;  // Close: body bytes sent before the connection closes (default: half)
    qsizetype garbageBytes = 0;               // > 0: the site sends this many random bytes as the body instead

    HookAnswer() = default;
    HookAnswer(int status, QByteArray body,
               std::optional<QByteArray> contentType = QByteArray("application/json; charset=UTF-8"))
        : status(status), contentType(std::move(contentType)), body(std::move(body))
    {
    }
    HookAnswer& delayed(int ms) { mode = Mode::Delay; delayMs = ms; return *this; }
    HookAnswer& closedAfter(int bodyBytes) { mode = Mode::Close; bodyBytesBeforeClose = bodyBytes; return *this; }
    HookAnswer& garbage(qsizetype bytes) { garbageBytes = bytes; return *this; }
};

// A request as the site received it.
struct RecordedRequest {
    long count = 0;            // submissions received so far (for lastSubmission)
    QString method;
    QString target;            // path and query as sent
    QString requestLine;
    HeaderList headers;        // in the order received, names as sent
    QByteArray body;
    QByteArray raw;            // the request's bytes as read from the connection

    // Values of all headers with this name (case-insensitive), in order.
    QList<QByteArray> headerValues(const QByteArray& name) const;
    // Position of the first header with this name, -1 when absent.
    qsizetype headerIndex(const QByteArray& name) const;
};

struct HttpResult {
    int status = 0;            // 0 when no HTTP answer came
    QByteArray body;
    HeaderList headers;
    QString error;             // transport error text when status == 0
    QByteArray header(const QByteArray& name) const;
};

// A synchronous HTTP request for tests (local event loop, timeout in ms).
HttpResult httpRequest(const QByteArray& method, const QString& url, const QByteArray& body = {},
                       const HeaderList& headers = {}, int timeoutMs = 15000);

// A loopback port on which nothing listens (bound once and released).
int unusedLocalPort();

// 22 random printable ASCII characters without blanks.
QString randomTestKey();

class DemoSite {
public:
    explicit DemoSite(DemoSiteOptions options = {});
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    QString baseUrl() const { return baseUrl_; }
    QString key() const { return key_; }
    // REST API users: an author (publishes) and a subscriber (may not
    // publish), each with a fresh application password in WordPress's
    // grouped form ("abcd efgh ijkl mnop qrst uvwx").
    QString wpUser() const { return QStringLiteral("demo"); }
    QString appPassword() const { return appPassword_; }
    QString subscriberUser() const { return QStringLiteral("leser"); }
    QString subscriberPassword() const { return subscriberPassword_; }
    // An editor: may also make categories.
    QString editorUser() const { return QStringLiteral("redaktion"); }
    QString editorPassword() const { return editorPassword_; }
    QString dataDir() const { return dataDir_; }
    // Default settings pointed at this site, with its key.
    Settings settings() const;
    // The same with the REST method, the author and their application password.
    Settings restSettings() const;
    // The posts of the site's data file, drafts included (its "posts" array).
    QList<QVariantMap> storedPosts() const;

    // Stops the site with SIGTERM; returns its exit code (-1 if it had to be
    // killed or crashed). Does nothing and returns 0 when not running.
    int stop();
    // Starts it again with the same data directory and key (new port).
    void restart();
    bool isRunning() const;

    HttpResult get(const QString& path) { return httpRequest("GET", baseUrl_ + path); }
    HttpResult post(const QString& path, const QByteArray& body, const HeaderList& headers = {})
    {
        return httpRequest("POST", baseUrl_ + path, body, headers);
    }

    // Test hooks (need testHooks). They throw std::runtime_error when the site
    // refuses the call.
    void setFeedAnswer(const HookAnswer& answer);
    void clearFeedAnswer();
    void setSubmitAnswer(const HookAnswer& answer);
    void clearSubmitAnswer();
    std::optional<RecordedRequest> lastSubmission();
    std::optional<RecordedRequest> lastFeedRequest();
    // The REST API requests (posts written and read, terms, users/me) since
    // the start or the last clearRestRequests(), in order: "method",
    // "target" (path and query) and "body" (text).
    QList<QVariantMap> restRequests();
    void clearRestRequests();

private:
    void start();
    void setAnswer(const QString& path, const HookAnswer& answer);
    std::optional<RecordedRequest> recorded(const QString& path);

    DemoSiteOptions options_;
    QString key_;
    QString appPassword_;
    QString subscriberPassword_;
    QString editorPassword_;
    bool withKey_ = true;
    std::unique_ptr<QTemporaryDir> ownDataDir_;
    QTemporaryDir keyDir_;
    QString dataDir_;
    QString baseUrl_;
    std::unique_ptr<QProcess> process_;
};

} // namespace kestrova::test
