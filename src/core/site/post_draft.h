#pragma once
// A post as the REST method sends it: the texts, the status, the schedule and
// the terms, and the compact JSON body made from them.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kestrova {

struct PostDraft {
    QString entryId;       // meta.strId
    QString pageAddress;   // "slug" and meta.strURL, as the one-click send fills them
    QString title;
    QString content;       // HTML
    QString status;        // "draft", "pending", "publish" or "future"
    std::optional<QDateTime> date;              // sent as date_gmt (in any time zone; converted to UTC)
    std::optional<QList<qint64>> categories;    // not set: the post keeps its categories
    std::optional<QList<qint64>> tags;          // not set: the post keeps its tags
    QString noteFingerprint;  // of the note it is made from (note_send_log.h); empty: unknown
    // Whether the page address goes as "slug" too. A site that keeps the
    // strURL meta finds the address there and in the slug, as the feed reads
    // it; any other site makes a readable slug from the title when none is sent.
    bool addressAsSlug = true;
};

// The compact UTF-8 JSON body, members in this order: "title", "content",
// "status", "date_gmt" (when a date is set), "categories" and "tags" (when
// set), "slug" (unless !addressAsSlug), "meta": {"strId", "strURL"}. Without
// date, categories and tags it is the body of the one-click send.
QByteArray restPostBody(const PostDraft& draft);

// WordPress's form of a GMT date: "YYYY-MM-DDTHH:MM:SS" of the moment in UTC.
QString wpDateGmt(const QDateTime& moment);
// The moment of a WordPress GMT date ("YYYY-MM-DDTHH:MM:SS", UTC); nullopt
// for anything else, also WordPress's "0000-00-00 00:00:00" of an unsaved date.
std::optional<QDateTime> parseWpDateGmt(const QString& text);

// The page title of an entry without the straight quotation marks that the
// entry keeps around it ("\"Startseite\"" -> "Startseite"); a title without
// that pair is returned as it is.
QString plainPageTitle(const QString& entryTitle);

} // namespace kestrova
