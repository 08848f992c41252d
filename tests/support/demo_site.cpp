/*
 * Runs the demo site as a child process and gives tests a blocking HTTP client to drive it. The
 * constructor settles the key and data directory, writes the credential files and then calls
 * start(), which waits for the site to print its base address. Requests from the hook and journal
 * helpers go to that address through httpRequest(), with JSON carrying answers in and recorded
 * requests out. Stopping drops the process but keeps directories and credentials, so a later
 * start() resumes with the same data at a possibly different address.
 */
#include "demo_site.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>

#include <stdexcept>

namespace kestrova::test {

QList<QByteArray> RecordedRequest::headerValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            values.append(v);
    return values;
}

qsizetype RecordedRequest::headerIndex(const QByteArray& name) const
{
    for (qsizetype i = 0; i < headers.size(); ++i)
        if (headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives the value of the first match only. An empty result can mean an absent header or one with
// an empty value; headerIndex() on a recorded request tells the two apart.
QByteArray HttpResult::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

HttpResult httpRequest(const QByteArray& method, const QString& url, const QByteArray& body,
                       const HeaderList& headers, int timeoutMs)
{
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    // Redirects are not followed, so a test sees the 3xx status and its headers themselves.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = nam.sendCustomRequest(request, method, body);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // Whichever comes first, the end of the reply or the timer, leaves the loop. The isFinished()
    // test after it tells which one it was.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();

    HttpResult result;
    if (!reply->isFinished()) {
        reply->abort();
        result.error = QStringLiteral("timed out after %1 ms").arg(timeoutMs);
    } else {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A reply with a status counts as an answer even if Qt reports an error for it: a 404
        // comes back as status 404 with its body and an empty error text. Without a status, as on
        // a refused connection, status stays 0 and error is filled.
        if (status.isValid()) {
            result.status = status.toInt();
            result.body = reply->readAll();
            result.headers = reply->rawHeaderPairs();
        } else {
            result.error = reply->errorString();
        }
    }
    // The result holds its own copies by now. The reply goes before its manager, which is
    // destroyed on return.
    delete reply;
    return result;
}

int unusedLocalPort()
{
    // Port 0 lets the system pick a free port. The server closes when it goes out of scope, so the
    // port is no longer held on return.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("cannot find a free loopback port");
    return server.serverPort();
}

QString randomTestKey()
{
    QString key;
    // The upper bound is exclusive, so the codes run from 0x21 ('!') to 0x7e ('~'), which leaves
    // out the blank and the delete character.
    for (int i = 0; i < 22; ++i)
        key.append(QChar(static_cast<char16_t>(QRandomGenerator::system()->bounded(0x21, 0x7f))));
    return key;
}

DemoSite::DemoSite(DemoSiteOptions options)
    : options_(std::move(options))
{
    // An unset key and an empty one differ: unset draws a random key and leaves withKey_ true,
    // while empty turns withKey_ off, so no key file is written and start() passes no --key-file.
    if (!options_.key) {
        key_ = randomTestKey();
    } else {
        key_ = *options_.key;
        withKey_ = !key_.isEmpty();
    }
    if (options_.dataDir.isEmpty()) {
        ownDataDir_ = std::make_unique<QTemporaryDir>();
        if (!ownDataDir_->isValid())
            throw std::runtime_error("cannot create a temporary data directory");
        dataDir_ = ownDataDir_->path();
    } else {
        dataDir_ = options_.dataDir;
    }
    if (!keyDir_.isValid())
        throw std::runtime_error("cannot create a temporary directory for the key files");
    // Makes 24 characters in six groups of four, 29 with the blanks, and turns anything but
    // letters and digits into 'x': "a#9Zk7..." begins "ax9Z k7". The input must not be empty
    // because of the modulo. Callers join two keys (44 characters), as a single one of 22 would
    // wrap and repeat its first two characters.
    auto grouped = [](const QString& k) {
        QString out;
        for (int i = 0; i < 24; ++i) {
            if (i > 0 && i % 4 == 0)
                out += QLatin1Char(' ');
            const QChar c = k.at(i % k.size());
            out += c.isLetterOrNumber() ? c : QLatin1Char('x');
        }
        return out;
    };
    appPassword_ = grouped(randomTestKey() + randomTestKey());
    subscriberPassword_ = grouped(randomTestKey() + randomTestKey());
    editorPassword_ = grouped(randomTestKey() + randomTestKey());
    {
        // One line per user, as name:role:password. The surrounding block closes the file, which
        // flushes it before start() launches the site that reads it.
        QFile users(keyDir_.filePath(QStringLiteral("users")));
        if (!users.open(QIODevice::WriteOnly)
            || users.write((wpUser() + QStringLiteral(":author:") + appPassword_ + QLatin1Char('\n') + subscriberUser()
                            + QStringLiteral(":subscriber:") + subscriberPassword_ + QLatin1Char('\n')
                            + editorUser() + QStringLiteral(":editor:") + editorPassword_ + QLatin1Char('\n'))
                               .toUtf8())
                < 0)
            throw std::runtime_error("cannot write the users file");
    }
    if (withKey_) {
        if (!keyDir_.isValid())
            throw std::runtime_error("cannot create a temporary directory for the key file");
        QFile file(keyDir_.filePath(QStringLiteral("key")));
        if (!file.open(QIODevice::WriteOnly) || file.write(key_.toUtf8()) < 0)
            throw std::runtime_error("cannot write the key file");
    }
    // Comes last because the site needs the data directory and the files written above.
    start();
}

DemoSite::~DemoSite()
{
    stop();
}

Settings DemoSite::settings() const
{
    Settings s;
    s.siteBaseUrl = baseUrl_;
    // Uses the same prefix that start() hands to the site, or the default when none was given.
    s.blockedPrefix = options_.blockedPrefix.isEmpty() ? QString::fromLatin1(kDefaultBlockedPrefix)
                                                       : options_.blockedPrefix;
    s.submissionKey = key_;
    s.keyTextPrefix = QString::fromLatin1(kDefaultKeyTextPrefix);
    s.keyTextSuffix = QString::fromLatin1(kDefaultKeyTextSuffix);
    return s;
}

Settings DemoSite::restSettings() const
{
    Settings s = settings();
    s.publishMethod = PublishMethod::rest;
    s.wpUser = wpUser();
    s.appPassword = appPassword_;
    return s;
}

// Reads the file on disk instead of asking over HTTP, so it also works while the site is stopped.
// A file that cannot be opened throws; content without a "posts" array gives an empty list.
QList<QVariantMap> DemoSite::storedPosts() const
{
    QFile file(dataDir_ + QStringLiteral("/posts.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the demo site's posts.json");
    QList<QVariantMap> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("posts")).toArray())
        out << v.toObject().toVariantMap();
    return out;
}

void DemoSite::start()
{
    // Port 0 leaves the choice to the system, so the address is known only once the site prints
    // it. Passwords and key are passed as file paths and stay out of the argument list.
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir_,
                     QStringLiteral("--users-file"), keyDir_.filePath(QStringLiteral("users"))};
    if (withKey_)
        args << QStringLiteral("--key-file") << keyDir_.filePath(QStringLiteral("key"));
    if (options_.testHooks)
        args << QStringLiteral("--test-hooks");
    if (!options_.blockedPrefix.isEmpty())
        args << QStringLiteral("--blocked-prefix") << options_.blockedPrefix;
    args << options_.extraArgs;

    process_ = std::make_unique<QProcess>();
    // Error output goes straight to the test's own, which leaves standard output for the address
    // line read below.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStringLiteral(KESTROVA_DEMO_SITE_BIN), args);
    if (!process_->waitForStarted(10000))
        throw std::runtime_error("cannot start " KESTROVA_DEMO_SITE_BIN ": "
                                 + process_->errorString().toStdString());

    QElapsedTimer clock;
    clock.start();
    // Waits for a whole line, since a partial read could cut the address short. The short waits of
    // 200 ms let the loop notice an early exit or the 15 second limit.
    while (!process_->canReadLine()) {
        if (process_->state() == QProcess::NotRunning || clock.elapsed() > 15000) {
            process_->kill();
            process_->waitForFinished(5000);
            throw std::runtime_error("the demo site did not report its address (see its error output)");
        }
        process_->waitForReadyRead(200);
    }
    // Trimming removes the line end, so paths can be appended directly.
    baseUrl_ = QString::fromUtf8(process_->readLine()).trimmed();
    if (!baseUrl_.startsWith(QLatin1String("http://")))
        throw std::runtime_error("unexpected first line from the demo site: " + baseUrl_.toStdString());
}

int DemoSite::stop()
{
    if (!process_ || process_->state() == QProcess::NotRunning) {
        process_.reset();
        return 0;
    }
    process_->terminate();
    // Stays -1 unless the site ends by itself in time: an exit with 3 gives 3, while a crash or a
    // forced kill after 10 seconds gives -1.
    int code = -1;
    if (process_->waitForFinished(10000)) {
        if (process_->exitStatus() == QProcess::NormalExit)
            code = process_->exitCode();
    } else {
        process_->kill();
        process_->waitForFinished(5000);
    }
    process_.reset();
    return code;
}

// Settings fetched earlier keep the old base address, so call settings() again afterwards.
void DemoSite::restart()
{
    stop();
    start();
}

bool DemoSite::isRunning() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

// Turns the answer into JSON and posts it to the hook at this path. The body travels as Base64,
// which carries arbitrary bytes unchanged, and is left out when garbageBytes is positive. An unset
// content type is sent as an explicit null.
void DemoSite::setAnswer(const QString& path, const HookAnswer& a)
{
    QJsonObject o;
    o.insert(QStringLiteral("status"), a.status);
    o.insert(QStringLiteral("contentType"),
             a.contentType ? QJsonValue(QString::fromLatin1(*a.contentType)) : QJsonValue(QJsonValue::Null));
    if (a.garbageBytes > 0)
        o.insert(QStringLiteral("garbageBytes"), a.garbageBytes);
    else
        o.insert(QStringLiteral("bodyBase64"), QString::fromLatin1(a.body.toBase64()));
    switch (a.mode) {
    case HookAnswer::Mode::Normal: o.insert(QStringLiteral("mode"), QStringLiteral("normal")); break;
    case HookAnswer::Mode::Delay: o.insert(QStringLiteral("mode"), QStringLiteral("delay")); break;
    case HookAnswer::Mode::Close: o.insert(QStringLiteral("mode"), QStringLiteral("close")); break;
    }
    o.insert(QStringLiteral("delayMs"), a.delayMs);
    if (a.bodyBytesBeforeClose)
        o.insert(QStringLiteral("bodyBytesBeforeClose"), *a.bodyBytesBeforeClose);
    const HttpResult r = post(path, QJsonDocument(o).toJson(QJsonDocument::Compact));
    // A failed connection also ends here, with status 0; the message then takes its detail from
    // the error text instead of the body.
    if (r.status != 200)
        throw std::runtime_error("the demo site refused " + path.toStdString() + ": " + r.body.toStdString()
                                 + r.error.toStdString());
}

void DemoSite::setFeedAnswer(const HookAnswer& answer) { setAnswer(QStringLiteral("/__test/feed"), answer); }
void DemoSite::setSubmitAnswer(const HookAnswer& answer) { setAnswer(QStringLiteral("/__test/submit"), answer); }

void DemoSite::clearFeedAnswer()
{
    if (httpRequest("DELETE", baseUrl_ + QStringLiteral("/__test/feed")).status != 200)
        throw std::runtime_error("the demo site refused to clear the feed answer");
}

void DemoSite::clearSubmitAnswer()
{
    if (httpRequest("DELETE", baseUrl_ + QStringLiteral("/__test/submit")).status != 200)
        throw std::runtime_error("the demo site refused to clear the submission answer");
}

// A 404 means nothing to report and gives nullopt; any other status but 200 throws, including 0
// when no answer came.
std::optional<RecordedRequest> DemoSite::recorded(const QString& path)
{
    const HttpResult r = get(path);
    if (r.status == 404)
        return std::nullopt;
    if (r.status != 200)
        throw std::runtime_error("the demo site refused " + path.toStdString());
    const QJsonObject o = QJsonDocument::fromJson(r.body).object();
    RecordedRequest req;
    req.count = o.value(QStringLiteral("count")).toInteger();
    req.method = o.value(QStringLiteral("method")).toString();
    req.target = o.value(QStringLiteral("target")).toString();
    req.requestLine = o.value(QStringLiteral("requestLine")).toString();
    // Headers arrive as an array of [name, value] pairs, which keeps their order and repeated
    // names, as headerIndex() and headerValues() need.
    for (const QJsonValue& h : o.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray pair = h.toArray();
        req.headers.append({pair.at(0).toString().toUtf8(), pair.at(1).toString().toUtf8()});
    }
    req.body = QByteArray::fromBase64(o.value(QStringLiteral("bodyBase64")).toString().toLatin1());
    req.raw = QByteArray::fromBase64(o.value(QStringLiteral("rawBase64")).toString().toLatin1());
    return req;
}

std::optional<RecordedRequest> DemoSite::lastSubmission() { return recorded(QStringLiteral("/__test/last-submission")); }
std::optional<RecordedRequest> DemoSite::lastFeedRequest() { return recorded(QStringLiteral("/__test/last-feed-request")); }

// The journal is a bare JSON array, and its order is kept. An empty array gives an empty list,
// while a failed request throws.
QList<QVariantMap> DemoSite::restRequests()
{
    const HttpResult r = get(QStringLiteral("/__test/requests"));
    if (r.status != 200)
        throw std::runtime_error("the demo site's request journal answered " + std::to_string(r.status));
    QList<QVariantMap> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.body).array())
        out << v.toObject().toVariantMap();
    return out;
}

// Call this before the step under test, so that restRequests() returns just what that step caused.
void DemoSite::clearRestRequests()
{
    if (httpRequest("DELETE", baseUrl_ + QStringLiteral("/__test/requests")).status != 200)
        throw std::runtime_error("the demo site's request journal cannot be cleared");
}

} // namespace kestrova::test
