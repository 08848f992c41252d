#pragma once
// Signed requests to the site's WordPress REST API ({site}/wp-json/wp/v2/…)
// as the user of the settings with their application password, and the
// German text of WordPress's error answers.
//
// A client is a small value: copies share the network access manager, which
// must outlive every request. Answers arrive on the manager's thread. No text
// a client makes holds the password or the Authorization header.
#include "core/net/secret_mask.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

class QNetworkAccessManager;

namespace kestrova {

struct Settings;

struct RestAnswer {
    bool answered = false;    // a status code arrived and the body came complete
    int status = 0;
    QByteArray body;
    QString contentType;
    int totalPages = -1;      // the X-WP-TotalPages header; -1 when absent or no number
    QString transportError;   // why no answer came (when !answered); holds no secret

    bool ok() const { return answered && status >= 200 && status < 300; }
    // The body as JSON when it is an object or an array, else null.
    nlohmann::json json() const;
    // The "code" of a WordPress error body, empty when there is none.
    QString errorCode() const;
};

class WpRestClient {
public:
    // Why the settings cannot sign in (no user, no application password, a
    // colon in the name, control characters), in German; nullopt when they can.
    static std::optional<QString> credentialsProblem(const Settings& settings);

    // `settings` must have passed credentialsProblem().
    WpRestClient(QNetworkAccessManager& nam, const Settings& settings);

    const QString& siteBaseUrl() const { return site_; }

    // `route` is the part after /wp-json/wp/v2, with its query, e.g.
    // "/categories?per_page=100&page=2". Redirects are not followed.
    void get(const QString& route, std::function<void(const RestAnswer&)> done) const;
    // OPTIONS: the route's description, with its schema.
    void options(const QString& route, std::function<void(const RestAnswer&)> done) const;
    // POST with "Content-Type: application/json; charset=utf-8".
    void post(const QString& route, const QByteArray& body, std::function<void(const RestAnswer&)> done) const;

    // The text with every form of the password replaced by "[key]".
    QString withoutSecrets(QString text) const;

private:
    void send(const QByteArray& verb, const QString& route, const QByteArray& body,
              std::function<void(const RestAnswer&)> done) const;

    QNetworkAccessManager* nam_;
    QString site_;
    QByteArray authorization_;
    SecretMask mask_;
};

// What went wrong with an answer, in German, for the message bar and the
// dialog: no answer ("Keine Antwort von der Seite: …"), or the status code
// with WordPress's error code said in German words, e.g. "Fehler 403: Dieser
// Benutzer darf keine Beiträge veröffentlichen. (rest_cannot_publish)". A
// code without a German text gives WordPress's own message (one line, at
// most 300 characters). Empty for a success.
QString restErrorText(const RestAnswer& answer);

} // namespace kestrova
