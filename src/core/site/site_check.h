#pragma once
// What a WordPress site says about itself, read for the settings dialog's
// check: the REST index (GET {site}/wp-json/) and the signed-in user (GET
// {site}/wp-json/wp/v2/users/me?context=edit), held to the check's request
// limits (checkRequestLimits); no text made here holds the password.
#include "core/site/http_answer.h"

#include <QFuture>
#include <QString>

class QNetworkAccessManager;

namespace kestrova {

struct RestIndexCheck {
    bool answered = false;
    int status = 0;
    QString transportError;           // when !answered
    bool offersRestApi = false;       // 200 and the namespace "wp/v2"
    QString name;                     // the site's name, may be empty
    bool applicationPasswords = false; // "authentication" names them
};

struct SignInCheck {
    bool answered = false;
    int status = 0;
    QString transportError;           // when !answered; the password masked
    bool canPublish = false;          // capabilities.publish_posts of a 200
};

// Reads the answers (pure; for tests and the fetches below).
RestIndexCheck readRestIndex(const HttpAnswer& answer);
SignInCheck readSignIn(const HttpAnswer& answer);

// `site` without a trailing slash. Redirects of the index are followed unless
// they lead from https to http; the sign-in is never redirected.
QFuture<RestIndexCheck> checkRestIndex(QNetworkAccessManager& nam, const QString& site);
// `user` must not hold a colon; the caller checks that.
QFuture<SignInCheck> checkSignIn(QNetworkAccessManager& nam, const QString& site, const QString& user,
                                 const QString& password);

} // namespace kestrova
