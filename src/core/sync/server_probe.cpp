#include "core/sync/server_probe.h"

#include "core/sync/sync_messages.h"
#include "core/sync/webdav_client.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace kestrova {

ServerSafety ServerTraits::safety() const
{
    if (!probed)
        return ServerSafety::unknown;
    if (locking)
        return ServerSafety::locks;
    if (ifMatchHonoured && ifMatchHoldsRacing && tagsTellChanges())
        return ServerSafety::conditional;
    return ServerSafety::unsafe;
}

QString serverSafetyText(const ServerTraits& t, Detail detail)
{
    switch (t.safety()) {
    case ServerSafety::unknown:
        return QCoreApplication::translate("Sync", "noch nicht geprüft");
    case ServerSafety::locks:
        if (t.locksExpire == false && t.givenBackTokenRefused && detail == Detail::full)
            return QCoreApplication::translate("Sync", "sicher (Sperren). Die Sperren dieses Servers laufen nicht von "
                                                       "selbst ab: bricht ein Abgleich ab, gibt der nächste Abgleich "
                                                       "desselben Rechners die Datei wieder frei, ein anderer Rechner, "
                                                       "wenn die Zeit der Sperre abgelaufen ist.");
        if (t.locksExpire == false && detail == Detail::full)
            return QCoreApplication::translate("Sync", "sicher (Sperren). Die Sperren dieses Servers laufen nicht von "
                                                       "selbst ab: bricht ein Abgleich ab, gibt erst der nächste "
                                                       "Abgleich desselben Rechners die Datei wieder frei.");
        return QCoreApplication::translate("Sync", "sicher (Sperren).");
    case ServerSafety::conditional:
        return QCoreApplication::translate("Sync", "sicher (bedingtes Schreiben).");
    case ServerSafety::unsafe:
        break;
    }
    QString why;
    if (!t.ifMatchHonoured)
        why = QCoreApplication::translate("Sync", "dieser Server beachtet weder If-Match noch Sperren");
    else if (!t.strongEtags)
        why = QCoreApplication::translate("Sync", "dieser Server nennt beim Lesen keine starken ETags und bietet "
                                                  "keine Sperren an");
    else if (!t.etagsCollide && !t.ifMatchHoldsRacing)
        why = QCoreApplication::translate("Sync", "dieser Server nimmt zwei gleichzeitige Schreibvorgänge auf "
                                                  "dieselbe Fassung beide an und bietet keine Sperren an");
    else
        why = QCoreApplication::translate("Sync", "dieser Server gibt zwei Fassungen gleicher Größe aus derselben "
                                                  "Sekunde dasselbe ETag und bietet keine Sperren an");
    if (detail == Detail::verdict)
        return QCoreApplication::translate("Sync", "nicht sicher: %1.").arg(why);
    return QCoreApplication::translate("Sync", "nicht sicher: %1. Es wird nicht synchronisiert, damit keine Notiz "
                                               "verloren geht.")
        .arg(why);
}

QByteArray lockRequestBody()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope>"
           "<D:locktype><D:write/></D:locktype><D:owner>Kestrova</D:owner></D:lockinfo>";
}

std::optional<int> grantedLockSeconds(const QByteArray& body)
{
    static const QRegularExpression timeout(QStringLiteral("<(?:\\w+:)?timeout>\\s*Second-(\\d+)\\s*<"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = timeout.match(QString::fromUtf8(body));
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int s = m.captured(1).toInt(&ok);
    return ok ? std::optional<int>(s) : std::nullopt;
}

QByteArray lockDiscoveryRequestBody()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:lockdiscovery/></D:prop></D:propfind>";
}

LockSeen lockSeenIn(const QByteArray& body)
{
    static const QRegularExpression token(
        QStringLiteral("<(?:\\w+:)?locktoken>\\s*<(?:\\w+:)?href>\\s*([^<\\s]+)\\s*<"),
        QRegularExpression::CaseInsensitiveOption);
    LockSeen seen;
    const QRegularExpressionMatch m = token.match(QString::fromUtf8(body));
    // A token is a URI: anything else is not sent back.
    if (m.hasMatch() && m.captured(1).size() < 200 && !m.captured(1).contains(QLatin1Char('>')))
        seen.token = "<" + m.captured(1).toUtf8() + ">";
    seen.seconds = grantedLockSeconds(body);
    return seen;
}

namespace {

constexpr int kLongestLockWaitedFor = 6; // seconds

struct ProbeStopped {
    DavAnswer answer;
};

class Probe {
public:
    Probe(WebDavClient& client, const QUrl& folder)
        : client_(client)
        , folder_(folder)
        , scratch_(folder)
    {
        scratch_.setPath(folder.path() + QStringLiteral(".kestrova-probe-%1.tmp").arg(randomHex(8)));
    }

    ServerTraits run();
    void cleanUp();

private:
    static QString randomHex(int bytes)
    {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b.append(char(QRandomGenerator::global()->bounded(256)));
        return QString::fromLatin1(b.toHex());
    }
    static QByteArray content() { return randomHex(16).toLatin1(); } // always 32 bytes
    DavAnswer send(const QByteArray& method, const WebDavClient::Headers& headers = {}, const QByteArray& body = {})
    {
        DavAnswer a = client_.request(method, scratch_, headers, body);
        if (!a.answered)
            throw ProbeStopped{a};
        return a;
    }
    static bool success(const DavAnswer& a) { return a.status >= 200 && a.status < 300; }
    DavAnswer lock(int seconds)
    {
        return send("LOCK", {{"Timeout", "Second-" + QByteArray::number(seconds)}, {"Depth", "0"},
                             {"Content-Type", "application/xml; charset=utf-8"}},
                    lockRequestBody());
    }
    QByteArray tagAfterWrite(const QByteArray& body)
    {
        const DavAnswer put = send("PUT", {}, body);
        if (!success(put))
            throw ProbeStopped{put};
        return send("HEAD").etag;
    }
    void probeTags(ServerTraits& t);
    bool ifMatchHoldsRacing();
    bool racingWriteRefused();
    void probeLocks(ServerTraits& t);

    WebDavClient& client_;
    QUrl folder_;
    QUrl scratch_;
    bool made_ = false;
    QByteArray token_;
};

ServerTraits Probe::run()
{
    ServerTraits t;
    const DavAnswer made = send("PUT", {{"If-None-Match", "*"}}, content());
    if (!success(made))
        throw ProbeStopped{made};
    made_ = true;
    probeTags(t);
    const DavAnswer wrong = send("PUT", {{"If-Match", "\"kestrova-no-such-tag\""}}, content());
    t.ifMatchHonoured = wrong.status == 412;
    probeLocks(t);
    // Only where it decides whether the sync may write.
    if (!t.locking && t.ifMatchHonoured && t.tagsTellChanges())
        t.ifMatchHoldsRacing = ifMatchHoldsRacing();
    t.probed = true;
    return t;
}

void Probe::probeTags(ServerTraits& t)
{
    DavAnswer got = send("GET");
    if (etagIsWeak(got.etag)) {
        // Some servers call a tag weak in the second its file was written.
        QThread::msleep(1100);
        got = send("GET");
    }
    t.strongEtags = !got.etag.isEmpty() && !etagIsWeak(got.etag);
    // Two writes of equal size 50 ms apart, three times: a tag of second and
    // size gives both one tag in at least one of the pairs. (The gap keeps
    // apart the ticks of a file system's clock, a few milliseconds.)
    for (int i = 0; i < 3 && !t.etagsCollide; ++i) {
        const QByteArray first = tagAfterWrite(content());
        QThread::msleep(50);
        const QByteArray second = tagAfterWrite(content());
        t.etagsCollide = etagsMatchWeakly(first, second);
    }
}

// One PUT with If-Match on the scratch file's tag stands at the server, its
// headers sent and its body held back, while a second one with the same tag
// is sent. Taking both loses a write: false. The second refused (412), or
// kept waiting until the first is done, or the first refused once its body
// is in: true. A server slow to take in the first one's headers lets the
// second one come first and looks safe, so the race is run three times and
// one write lost decides.
bool Probe::ifMatchHoldsRacing()
{
    for (int i = 0; i < 3; ++i)
        if (!racingWriteRefused())
            return false;
    return true;
}

bool Probe::racingWriteRefused()
{
    QByteArray tag = send("HEAD").etag;
    if (etagIsWeak(tag)) {
        QThread::msleep(1100); // a tag of a file written in this second
        tag = send("HEAD").etag;
    }
    if (tag.isEmpty() || etagIsWeak(tag))
        return false;
    const WebDavClient::Headers ifMatch{{"If-Match", tag}};
    const std::shared_ptr<WebDavClient::HeldPut> first = client_.startHeldPut(scratch_, ifMatch, content(), 3000);
    QThread::msleep(300); // for the server to take in the first one's headers
    RequestLimits brief = syncRequestLimits();
    brief.deadlineMs = 3000;
    brief.idleMs = 3000;
    const DavAnswer second = client_.request("PUT", scratch_, ifMatch, content(), brief);
    const DavAnswer firstAnswer = client_.finishHeldPut(first);
    if (!firstAnswer.answered)
        throw ProbeStopped{firstAnswer};
    if (!second.answered || second.status == 412)
        return success(firstAnswer);
    return success(second) && firstAnswer.status == 412;
}

void Probe::probeLocks(ServerTraits& t)
{
    // What a lock keeps out, under one long enough not to run out meanwhile.
    const DavAnswer held = lock(60);
    if (!success(held) || held.lockToken.isEmpty())
        return;
    token_ = held.lockToken;
    const QByteArray ifToken = "(" + token_ + ")";
    const bool excludesLock = lock(60).status == 423;
    const bool excludesWrite = send("PUT", {}, content()).status == 423;
    const bool writesWithToken = success(send("PUT", {{"If", ifToken}}, content()));
    t.locking = excludesLock && excludesWrite && writesWithToken;
    send("UNLOCK", {{"Lock-Token", token_}});
    token_.clear();
    if (!t.locking)
        return;
    // Whether a write naming a lock that is no longer there is refused.
    t.givenBackTokenRefused = !success(send("PUT", {{"If", ifToken}}, content()));
    // Whether a short lock runs out by itself.
    const DavAnswer l = lock(1);
    if (!success(l) || l.lockToken.isEmpty())
        return;
    token_ = l.lockToken;
    const std::optional<int> granted = grantedLockSeconds(l.body);
    if (!granted || *granted > kLongestLockWaitedFor)
        return;
    QThread::msleep(1000 * (*granted + 1));
    const DavAnswer again = lock(1);
    t.locksExpire = success(again);
    if (success(again)) {
        send("UNLOCK", {{"Lock-Token", again.lockToken}});
        token_.clear();
    }
}

void Probe::cleanUp()
{
    try {
        if (!token_.isEmpty())
            client_.request("UNLOCK", scratch_, {{"Lock-Token", token_}});
        if (made_)
            client_.request("DELETE", scratch_);
    } catch (...) {
        // a scratch file left behind is harmless
    }
}

} // namespace

ProbeResult probeServer(WebDavClient& client, const QUrl& folderUrl)
{
    ProbeResult r;
    Probe probe(client, folderUrl);
    try {
        r.traits = probe.run();
    } catch (const ProbeStopped& s) {
        r.unreachable = s.answer.unreachable();
        r.message = s.answer.answered ? davFailureMessage(s.answer, folderUrl) : unreachableMessage(s.answer);
    }
    probe.cleanUp();
    return r;
}

} // namespace kestrova
