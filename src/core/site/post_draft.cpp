#include "core/site/post_draft.h"


#include <nlohmann/json.hpp>

namespace kestrova {

QByteArray restPostBody(const PostDraft& draft)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["title"] = draft.title.toStdString();
    body["content"] = draft.content.toStdString();
    body["status"] = draft.status.toStdString();
    if (draft.date)
        body["date_gmt"] = wpDateGmt(*draft.date).toStdString();
    auto ids = [](const QList<qint64>& list) {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (const qint64 id : list)
            a.push_back(id);
        return a;
    };
    if (draft.categories)
        body["categories"] = ids(*draft.categories);
    if (draft.tags)
        body["tags"] = ids(*draft.tags);
    if (draft.addressAsSlug)
        body["slug"] = draft.pageAddress.toStdString();
    nlohmann::ordered_json meta = nlohmann::ordered_json::object();
    meta["strId"] = draft.entryId.toStdString();
    meta["strURL"] = draft.pageAddress.toStdString();
    body["meta"] = std::move(meta);
    return QByteArray::fromStdString(body.dump());
}

QString wpDateGmt(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

std::optional<QDateTime> parseWpDateGmt(const QString& text)
{
    if (text.size() != 19)
        return std::nullopt;
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!moment.isValid())
        return std::nullopt;
    // fromString reads the text as local time. This relabels the same clock reading as UTC;
    // toUTC() would shift it by the local offset instead.
    moment.setTimeSpec(Qt::UTC);
    return moment;
}

QString plainPageTitle(const QString& entryTitle)
{
    // A lone quotation mark passes both the start and the end test, so the size check keeps it
    // from being stripped to nothing.
    if (entryTitle.size() >= 2 && entryTitle.startsWith(QLatin1Char('"')) && entryTitle.endsWith(QLatin1Char('"')))
        return entryTitle.mid(1, entryTitle.size() - 2);
    return entryTitle;
}

} // namespace kestrova
