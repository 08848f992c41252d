/*
 * Sends signed requests to a site's REST API and turns the replies into plain values and German
 * error sentences. The public verbs all end in send(), which attaches the header built once in the
 * constructor and hands the reply to whenReplyEnds(); the callback there fills a RestAnswer, masks
 * the credentials in it and calls the caller's function. credentialsProblem() has to pass before a
 * client is made. restErrorText() works on the finished answer, trying a text for WordPress's code
 * first and one for the HTTP status after that.
 */
#include "core/site/wp_rest_client.h"

#include "core/config/settings.h"
#include "core/json/json_read.h"
#include "core/net/basic_auth.h"
#include "core/net/bounded_reply.h"
#include "core/site/http_answer.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace kestrova {
namespace {

// WordPress's error codes said in German.
QString germanFor(const QString& code)
{
    // QT_TRANSLATE_NOOP only marks the literals for extraction; the lookup happens at the return
    // below, so the text follows the translator installed at the time of the call.
    static const struct {
        const char* code;
        const char* text;
    } table[] = {
        {"rest_cannot_publish", QT_TRANSLATE_NOOP("WpRest", "Dieser Benutzer darf keine Beiträge veröffentlichen.")},
        {"rest_cannot_create", QT_TRANSLATE_NOOP("WpRest", "Dieser Benutzer darf hier nichts anlegen.")},
        {"rest_cannot_edit", QT_TRANSLATE_NOOP("WpRest", "Dieser Benutzer darf diesen Beitrag nicht bearbeiten.")},
        {"rest_forbidden_context",
         QT_TRANSLATE_NOOP("WpRest", "Dieser Benutzer darf den Beitrag nicht zum Bearbeiten öffnen.")},
        {"rest_cannot_assign_term",
         QT_TRANSLATE_NOOP("WpRest", "Dieser Benutzer darf diese Kategorien oder Schlagwörter nicht zuweisen.")},
        {"rest_cannot_view", QT_TRANSLATE_NOOP("WpRest", "Dieser Benutzer darf das nicht sehen.")},
        {"rest_forbidden", QT_TRANSLATE_NOOP("WpRest", "Dieser Benutzer darf das nicht.")},
        {"incorrect_password", QT_TRANSLATE_NOOP("WpRest", "Das Anwendungspasswort ist falsch.")},
        {"invalid_username", QT_TRANSLATE_NOOP("WpRest", "Diesen Benutzernamen kennt die Seite nicht.")},
        {"rest_not_logged_in",
         QT_TRANSLATE_NOOP("WpRest", "Die Anmeldung kam nicht an (der Server entfernt womöglich den "
                                     "Authorization-Header).")},
        {"application_passwords_disabled",
         QT_TRANSLATE_NOOP("WpRest", "Anwendungspasswörter sind auf der Seite abgeschaltet.")},
        {"rest_invalid_param", QT_TRANSLATE_NOOP("WpRest", "Eine Angabe ist ungültig.")},
        {"rest_missing_callback_param", QT_TRANSLATE_NOOP("WpRest", "Eine nötige Angabe fehlt.")},
        {"rest_invalid_json", QT_TRANSLATE_NOOP("WpRest", "Die Anfrage war kein gültiges JSON.")},
        {"rest_post_invalid_id", QT_TRANSLATE_NOOP("WpRest", "Diesen Beitrag gibt es auf der Seite nicht (mehr).")},
        {"rest_term_invalid", QT_TRANSLATE_NOOP("WpRest", "Diesen Begriff gibt es auf der Seite nicht.")},
        {"term_exists", QT_TRANSLATE_NOOP("WpRest", "Diesen Begriff gibt es schon.")},
        {"rest_no_route", QT_TRANSLATE_NOOP("WpRest", "Die Seite kennt diesen Teil der REST-API nicht.")},
        {"rest_post_invalid_page_number", QT_TRANSLATE_NOOP("WpRest", "Diese Seite der Liste gibt es nicht.")},
    };
    for (const auto& row : table)
        if (code == QLatin1String(row.code))
            return QCoreApplication::translate("WpRest", row.text);
    // An unknown code gives an empty string, which restErrorText() takes as the sign to fall back
    // to the HTTP status.
    return {};
}

// The fallback when the code has no text of its own. Exact statuses come before the 500 range, and
// the last line takes the rest: 503 is an error of the site, while 400 or an unfollowed 302 counts
// as a refused request.
QString germanForStatus(int status)
{
    if (status == 401)
        return QCoreApplication::translate("WpRest", "Benutzername oder Anwendungspasswort sind falsch, oder der Server entfernt den "
                  "Authorization-Header.");
    if (status == 403)
        return QCoreApplication::translate("WpRest", "Dieser Benutzer darf das nicht.");
    if (status == 404)
        return QCoreApplication::translate("WpRest", "Nicht gefunden.");
    if (status >= 500)
        return QCoreApplication::translate("WpRest", "Die Seite meldet einen Fehler.");
    return QCoreApplication::translate("WpRest", "Die Seite hat die Anfrage abgelehnt.");
}

// Makes text from the server fit a message line. The ellipsis counts towards `max`: with 80, a
// text of 80 stays whole and one of 81 becomes 79 characters plus the ellipsis. `max` must be at
// least 1, since left() with a negative length returns the whole text.
QString oneLine(QString text, int max)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.simplified();
    if (text.size() > max)
        text = text.left(max - 1) + QChar(0x2026);
    return text;
}

} // namespace

// Parses the body anew on each call, so a caller that needs several members should keep the
// result, as restErrorText() does.
nlohmann::json RestAnswer::json() const
{
    nlohmann::json doc = parseJsonOrNull(body);
    if (doc.is_object() || doc.is_array())
        return doc;
    // A bare scalar such as `true` or `12` is valid JSON but ends up here too, as JSON null.
    return nullptr;
}

QString RestAnswer::errorCode() const
{
    return jsonText(jsonMember(json(), "code"));
}

std::optional<QString> WpRestClient::credentialsProblem(const Settings& settings)
{
    if (settings.wpUser.isEmpty() || settings.appPassword.isEmpty())
        return QCoreApplication::translate("Publishing", "Für die WordPress-REST-API fehlen der Benutzername oder "
                                                         "das Anwendungspasswort (Einstellungen …).");
    // Basic authentication joins name and password with a colon and the first colon ends the name:
    // user "a:b" with password "c" would be read as user "a" with password "b:c". A colon in the
    // password does no harm, so it is not checked.
    if (settings.wpUser.contains(QLatin1Char(':')) || !fitsInHttpHeader(settings.wpUser)
        || !fitsInHttpHeader(settings.appPassword))
        return QCoreApplication::translate("Publishing", "Benutzername oder Anwendungspasswort enthalten Zeichen, "
                                                         "die nicht gesendet werden können (Doppelpunkt im Namen, "
                                                         "Steuerzeichen).");
    return std::nullopt;
}

WpRestClient::WpRestClient(QNetworkAccessManager& nam, const Settings& settings)
    : nam_(&nam)
    , site_(settings.siteBaseUrl)
    , authorization_(basicAuthorization(settings.wpUser, settings.appPassword))
{
    // Has to be filled before the first request, because send() copies the mask into each
    // callback.
    mask_.addCredentials(settings.wpUser, settings.appPassword);
}

QString WpRestClient::withoutSecrets(QString text) const
{
    return mask_.apply(std::move(text));
}

void WpRestClient::get(const QString& route, std::function<void(const RestAnswer&)> done) const
{
    send("GET", route, {}, std::move(done));
}

void WpRestClient::options(const QString& route, std::function<void(const RestAnswer&)> done) const
{
    send("OPTIONS", route, {}, std::move(done));
}

void WpRestClient::post(const QString& route, const QByteArray& body, std::function<void(const RestAnswer&)> done) const
{
    send("POST", route, body, std::move(done));
}

void WpRestClient::send(const QByteArray& verb, const QString& route, const QByteArray& body,
                        std::function<void(const RestAnswer&)> done) const
{
    QNetworkRequest request{QUrl(site_ + QStringLiteral("/wp-json/wp/v2") + route)};
    if (verb == "POST")
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    request.setRawHeader("Authorization", authorization_);
    // A redirect comes back as an ordinary answer with its 3xx status, for which ok() is false,
    // and the signed request is not repeated at another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // OPTIONS has no method of its own in the manager and goes out as a custom request; `body` is
    // used for POST alone.
    QNetworkReply* reply = verb == "POST" ? nam_->post(request, body)
        : verb == "GET"                   ? nam_->get(request)
                                          : nam_->sendCustomRequest(request, verb);
    // The callback owns `done` and a copy of the mask and does not capture `this`, so the client
    // may be gone before the reply ends.
    whenReplyEnds(reply, siteRequestLimits(), [done = std::move(done), mask = mask_](QNetworkReply& reply,
                                                                                     const BoundedResult& bounded) {
        bool isNumber = false;
        const int pages = reply.rawHeader("X-WP-TotalPages").trimmed().toInt(&isNumber);
        const HttpAnswer http = takeHttpAnswer(reply, bounded);
        RestAnswer answer;
        answer.answered = http.answered;
        answer.status = http.status;
        answer.body = http.body;
        answer.contentType = http.contentType;
        // toInt() reports failure for a missing header as well. "7" gives 7 and "0" stays 0, while
        // "abc" or "-3" gives -1.
        answer.totalPages = isNumber && pages >= 0 ? pages : -1;
        answer.transportError = http.transportError;
        // A server that echoes the credentials does not get them into any
        // text made from the answer.
        answer.transportError = mask.apply(answer.transportError);
        answer.body = mask.apply(answer.body);
        // `answer` lives only until this call returns; a caller that needs it longer must copy it.
        done(answer);
    });
}

QString restErrorText(const RestAnswer& answer)
{
    // Has to come before the status is looked at, since ok() is false for an unanswered request
    // too and the error would then be described by a status that never fully arrived.
    if (!answer.answered)
        return QCoreApplication::translate("WpRest", "Keine Antwort von der Seite: %1").arg(oneLine(answer.transportError, 300));
    if (answer.ok())
        return {};
    const nlohmann::json error = answer.json();
    // Cut because the server chooses it and it is shown at the end of the message; the codes in
    // the table are all far shorter than 80 characters.
    const QString code = oneLine(jsonText(jsonMember(error, "code")), 80);
    QString text = germanFor(code);
    // Replaces the general sentence with one that names the rejected parameters, taken from the
    // keys of data.params: a single key "slug" gives "Eine Angabe ist ungültig: slug." Without
    // keys the general sentence stays.
    if (code == QLatin1String("rest_invalid_param")) {
        const QStringList params = jsonKeys(jsonMember(jsonMember(error, "data"), "params"));
        if (!params.isEmpty())
            text = QCoreApplication::translate("WpRest", "Eine Angabe ist ungültig: %1.").arg(oneLine(params.join(QStringLiteral(", ")), 120));
    }
    if (text.isEmpty()) {
        text = germanForStatus(answer.status);
        const QString message = oneLine(jsonText(jsonMember(error, "message")), 300);
        if (!message.isEmpty())
            text += QCoreApplication::translate("WpRest", " Die Seite sagt: „%1“").arg(message);
    }
    // The text goes in last, so a "%1" inside a message from the site is not taken for a
    // placeholder. Status 418 with the unknown code "x" and no message gives "Fehler 418: Die
    // Seite hat die Anfrage abgelehnt. (x)".
    QString result = QCoreApplication::translate("WpRest", "Fehler %1: %2").arg(answer.status).arg(text);
    if (!code.isEmpty())
        result += QStringLiteral(" (") + code + QLatin1Char(')');
    return result;
}

} // namespace kestrova
