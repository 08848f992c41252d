/*
 * Turns one note into a post that can be edited and sent to the site. The constructor fills the
 * fields from the note; start() then reads the user's rights, the categories and, if the note has
 * a post already, that post with its tags, which replaces the note's wording. The reads run side
 * by side and are counted down to the Ready phase. Edits change the fields and announce themselves
 * with changed(), and send() gathers the fields into a draft, publishes it and ends in Sent, or
 * back in Ready with an error.
 */
#include "app/publish/post_composer.h"
#include "app/language/local_dates.h"

#include "core/site/note_send_log.h"

#include "app/async/uncaught_error.h"
#include "core/config/debug_log.h"
#include "core/notes/notes_document.h"
#include "core/site/post_draft.h"
#include "core/site/post_id_map.h"
#include "core/site/post_send_log.h"
#include "core/site/remark_html.h"

#include <QFuture>

namespace kestrova {
namespace {

QString localTimeText(const QDateTime& moment)
{
    return dateTimeText(moment);
}

// Names not listed, an empty one included, count as a draft, so that an unfamiliar status does not
// turn into a publication.
PostComposer::Status statusOf(const QString& name)
{
    if (name == QLatin1String("publish") || name == QLatin1String("private"))
        return PostComposer::Status::Publish;
    if (name == QLatin1String("future"))
        return PostComposer::Status::Future;
    if (name == QLatin1String("pending"))
        return PostComposer::Status::Pending;
    return PostComposer::Status::Draft;
}

} // namespace

PostComposer::PostComposer(const Settings& settings, QNetworkAccessManager* network, QString postIdMapFile,
                           const NoteEntry& entry, const PostMapKey& key, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , network_(network)
    , postIdMapFile_(std::move(postIdMapFile))
    , entry_(entry)
    , key_(key)
{
    // The placeholders for a missing title or comment become empty fields; otherwise they would be
    // sent as the post's words.
    title_ = entry.title == kNoPageTitleText ? QString() : plainPageTitle(entry.title);
    const QString remark = remarkTextOf(entry);
    text_ = remark == kNoCommentText ? QString() : remark;
    withSourceLine_ = hasSourceLine();
    // Tomorrow at nine, local time.
    scheduled_ = QDateTime(QDate::currentDate().addDays(1), QTime(9, 0));
}

PostComposer::~PostComposer() = default;

void PostComposer::setPhase(Phase phase)
{
    phase_ = phase;
    Q_EMIT changed();
}

// Runs once; later calls do nothing. Both early exits still lead to Ready, but with blocked_ set
// and client_ left empty, which createCategory(), searchTags(), addTag() and send() test before
// they use the network.
void PostComposer::start()
{
    if (started_)
        return;
    started_ = true;
    if (!network_) {
        loadError_ = tr("Kein Netzzugang.");
        blocked_ = true;
        setPhase(Phase::Ready);
        return;
    }
    if (const auto problem = WpRestClient::credentialsProblem(settings_)) {
        loadError_ = *problem;
        blocked_ = true;
        setPhase(Phase::Ready);
        return;
    }
    client_.emplace(*network_, settings_);
    postId_ = PostIdMap(postIdMapFile_).find(settings_.siteBaseUrl, key_);

    // The number of stepDone() calls to come: rights, categories and, with a known id, the post.
    // It must be set before the first read starts, and each read must count down exactly once, or
    // Ready comes too early or not at all.
    pendingReads_ = postId_ ? 3 : 2;
    fetchUserRights(*client_).then(this, [this](const UserRightsResult& result) {
        if (result.rights) {
            rights_ = *result.rights;
            // Only a new post with no status picked so far takes its default from the rights; a
            // pick made while the answer was on its way stays.
            if (!statusChosen_ && !postId_)
                status_ = rights_.canPublish ? Status::Publish : Status::Draft;
        } else if (loadError_.isEmpty()) {
            // The first error stays, and missing rights or categories do not block: rights_ keeps
            // its defaults, and draft() passes on checked ids even without the list.
            loadError_ = tr("Die Rechte des Benutzers sind nicht bekannt: %1").arg(result.error);
        }
        stepDone();
    });
    fetchAllTerms(*client_, QStringLiteral("categories")).then(this, [this](const TermsResult& result) {
        if (result.error.isEmpty())
            categories_ = result.terms;
        else if (loadError_.isEmpty())
            loadError_ = tr("Die Kategorien können nicht gelesen werden: %1").arg(result.error);
        stepDone();
    });
    if (postId_) {
        fetchPostForEdit(*client_, *postId_).then(this, [this](const SitePostResult& result) {
            if (result.post) {
                adoptSitePost(*result.post);
                const auto lastSent = PostSendLog(postSendLogBeside(postIdMapFile_))
                                          .lastSent(settings_.siteBaseUrl, *postId_);
                // Both times are dereferenced below, so changedOnSiteSince() must be true only
                // when both are set.
                if (changedOnSiteSince(result.post->modified, lastSent))
                    warning_ = tr("Der Beitrag wurde am %1 auf der Seite geändert, nach dem letzten Senden von "
                                  "hier (%2). Hier steht der Stand der Seite; „Senden“ ersetzt ihn.")
                                   .arg(localTimeText(*result.post->modified), localTimeText(*lastSent));
                // The tags come by id; their names are asked for.
                if (!result.post->tags.isEmpty()) {
                    // Raised before the stepDone() that ends this continuation. With rights and
                    // categories already in, the count is 1; it goes to 2 here, back to 1 below
                    // and to 0 when the tags are in. Without this line Ready would come while the
                    // tags are still out.
                    ++pendingReads_;
                    fetchTermsByIds(*client_, QStringLiteral("tags"), result.post->tags)
                        .then(this, [this, ids = result.post->tags](const TermsResult& tags) {
                            // The ids lead the loop, so that tags_ keeps the post's order and not
                            // that of the answer.
                            for (const qint64 id : ids)
                                for (const WpTerm& t : tags.terms)
                                    if (t.id == id)
                                        tags_ << t;
                            if (!tags.error.isEmpty()) {
                                loadError_ = tr("Die Schlagwörter des Beitrags können nicht gelesen werden: %1")
                                                 .arg(tags.error);
                                // Blocked because draft() takes the tags from tags_, which may now
                                // lack some of the post's own.
                                blocked_ = true;
                            }
                            stepDone();
                        });
                }
            } else if (result.gone()) {
                warning_ = tr("Den Beitrag gibt es auf der Seite nicht mehr; „Senden“ legt einen neuen an.");
            } else {
                loadError_ = tr("Der Beitrag kann nicht von der Seite gelesen werden: %1").arg(result.error);
                // Unlike a failed read of the rights or categories, this one replaces an earlier
                // error and blocks, because the fields hold the note's wording and not what the
                // site has now.
                blocked_ = true;
            }
            stepDone();
        });
    }
    Q_EMIT changed();
}

void PostComposer::stepDone()
{
    if (--pendingReads_ == 0)
        setPhase(Phase::Ready);
    else
        Q_EMIT changed();
}

void PostComposer::adoptSitePost(const SitePost& post)
{
    title_ = post.title;
    // Content that can be turned back into a remark is edited as plain text. Otherwise the HTML is
    // kept as it is, contentHtml() returns it unconverted, and no source line is added.
    if (const auto remark = htmlToRemark(post.content)) {
        text_ = remark->remark;
        textIsHtml_ = false;
        withSourceLine_ = remark->withSourceLine;
    } else {
        text_ = post.content;
        textIsHtml_ = true;
        withSourceLine_ = false;
    }
    status_ = statusOf(post.status);
    statusChosen_ = true;
    wasScheduled_ = post.status == QLatin1String("future");
    if (wasScheduled_ && post.date)
        scheduled_ = post.date->toLocalTime();
    checked_ = QSet<qint64>(post.categories.begin(), post.categories.end());
}

void PostComposer::setTitle(const QString& title)
{
    // No signal for an equal value: a view that writes its field back on changed() does not set
    // off another round.
    if (title_ == title)
        return;
    title_ = title;
    Q_EMIT changed();
}

void PostComposer::setText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    Q_EMIT changed();
}

bool PostComposer::hasSourceLine() const
{
    return !sourceLineHtml(entry_.address).isEmpty();
}

void PostComposer::setWithSourceLine(bool on)
{
    if (withSourceLine_ == on)
        return;
    withSourceLine_ = on;
    Q_EMIT changed();
}

void PostComposer::setStatus(Status status)
{
    // Set before the comparison: picking the status already shown is a choice too, which the
    // rights answer must not undo.
    statusChosen_ = true;
    if (status_ == status)
        return;
    status_ = status;
    Q_EMIT changed();
}

void PostComposer::setScheduled(const QDateTime& local)
{
    if (scheduled_ == local)
        return;
    scheduled_ = local;
    Q_EMIT changed();
}

void PostComposer::setCategoryChecked(qint64 id, bool checked)
{
    if (checked == checked_.contains(id))
        return;
    if (checked)
        checked_.insert(id);
    else
        checked_.remove(id);
    Q_EMIT changed();
}

void PostComposer::createCategory(const QString& name)
{
    if (!client_ || !rights_.canCreateCategories || name.trimmed().isEmpty())
        return;
    if (const auto existing = termNamed(categories_, name)) {
        setCategoryChecked(existing->id, true);
        return;
    }
    createTerm(*client_, QStringLiteral("categories"), name).then(this, [this](const TermResult& result) {
        if (!result.term) {
            notice_ = tr("Die Kategorie kann nicht angelegt werden: %1").arg(result.error);
            Q_EMIT changed();
            return;
        }
        // The list may have gained the name while the request ran; the id is checked in either
        // case.
        if (!termNamed(categories_, result.term->name))
            categories_ << *result.term;
        checked_.insert(result.term->id);
        notice_.clear();
        Q_EMIT changed();
    });
}

void PostComposer::searchTags(const QString& text)
{
    if (!client_ || text.trimmed().isEmpty())
        return;
    // Numbers the searches so that a late answer is dropped: if search 4 for "ab" answers after
    // search 5 for "abc" has begun, 4 no longer equals tagSearch_ and its names are not offered.
    const int number = ++tagSearch_;
    searchTerms(*client_, QStringLiteral("tags"), text).then(this, [this, number](const TermsResult& result) {
        if (number != tagSearch_ || !result.error.isEmpty())
            return;   // a newer search is under way, or nothing to offer
        QStringList names;
        for (const WpTerm& t : result.terms)
            names << t.name;
        Q_EMIT tagSuggestions(names);
    });
}

void PostComposer::addTag(const QString& name)
{
    const QString wanted = name.trimmed();
    if (!client_ || wanted.isEmpty() || termNamed(tags_, wanted))
        return;
    // Looks on the site first and creates the tag only when the search succeeded without a match.
    // Creating after a failed search could ask for a tag that already exists.
    searchTerms(*client_, QStringLiteral("tags"), wanted).then(this, [this, wanted](const TermsResult& found) {
        if (const auto term = termNamed(found.terms, wanted)) {
            // Asked again, because tags_ may have gained the tag while the search was under way.
            if (!termNamed(tags_, term->name))
                tags_ << *term;
            notice_.clear();
            Q_EMIT changed();
            return;
        }
        if (!found.error.isEmpty()) {
            notice_ = tr("Die Schlagwörter können nicht gelesen werden: %1").arg(found.error);
            Q_EMIT changed();
            return;
        }
        if (!rights_.canCreateTags) {
            notice_ = tr("Das Schlagwort „%1“ gibt es auf der Seite nicht, und dieser Benutzer darf keine neuen "
                         "anlegen.").arg(wanted);
            Q_EMIT changed();
            return;
        }
        createTerm(*client_, QStringLiteral("tags"), wanted).then(this, [this](const TermResult& made) {
            if (made.term) {
                if (!termNamed(tags_, made.term->name))
                    tags_ << *made.term;
                notice_.clear();
            } else {
                notice_ = tr("Das Schlagwort kann nicht angelegt werden: %1").arg(made.error);
            }
            Q_EMIT changed();
        });
    });
}

void PostComposer::removeTag(qint64 id)
{
    const auto before = tags_.size();
    tags_.removeIf([id](const WpTerm& t) { return t.id == id; });
    if (tags_.size() != before)
        Q_EMIT changed();
}

QString PostComposer::contentHtml() const
{
    if (textIsHtml_)
        return text_;
    QString html = remarkToHtml(text_);
    // The first character of the source line is wanted only after other text, so mid(1) cuts it
    // when the remark is empty. If the address yields no source line, both forms add nothing.
    if (withSourceLine_)
        html += html.isEmpty() ? sourceLineHtml(entry_.address).mid(1) : sourceLineHtml(entry_.address);
    return html;
}

QString PostComposer::previewHtml() const
{
    // The title is plain text and is escaped; contentHtml() is markup already and goes in as it
    // is.
    return QStringLiteral("<html><head><meta charset=\"utf-8\"><style>"
                          "h1 { font-size: 24px; margin-bottom: 12px; }"
                          "blockquote { margin-left: 18px; padding-left: 12px; font-style: italic; }"
                          "p { margin-bottom: 10px; }"
                          "</style></head><body><article><h1>")
           + title_.toHtmlEscaped() + QStringLiteral("</h1><div class=\"content\">") + contentHtml()
           + QStringLiteral("</div></article></body></html>");
}

QString PostComposer::statusName() const
{
    switch (status_) {
    case Status::Draft: return QStringLiteral("draft");
    case Status::Pending: return QStringLiteral("pending");
    case Status::Publish: return QStringLiteral("publish");
    case Status::Future: return QStringLiteral("future");
    }
    return QStringLiteral("draft");
}

PostDraft PostComposer::draft() const
{
    PostDraft d;
    d.entryId = entry_.id;
    d.pageAddress = entry_.address;
    d.noteFingerprint = noteFingerprint(entry_.address, entry_.title, entry_.comment);
    d.title = title_;
    d.content = contentHtml();
    d.status = statusName();
    // Other cases leave the date unset. A post scheduled for the 18th and switched to Publish on
    // the 10th needs the present time, because WordPress keeps a published post with a future date
    // as scheduled.
    if (status_ == Status::Future)
        d.date = scheduled_;
    else if (status_ == Status::Publish && wasScheduled_)
        d.date = QDateTime::currentDateTimeUtc();   // a scheduled post goes up now
    QList<qint64> categories;
    // Listed categories come in the list's order, the rest after them: with 3, 5, 8 listed and 8,
    // 3, 12 checked, the draft gets 3, 8, 12.
    for (const WpTerm& c : categories_)
        if (checked_.contains(c.id))
            categories << c.id;
    // Checked ids the list does not show (the site's list failed) stay.
    for (const qint64 id : checked_)
        if (!categories.contains(id))
            categories << id;
    d.categories = categories;
    QList<qint64> tags;
    for (const WpTerm& t : tags_)
        tags << t.id;
    d.tags = tags;
    return d;
}

void PostComposer::send()
{
    if (!canSend() || !client_)
        return;
    // Tested at sending, since the moment can pass while the post is being edited; a time equal to
    // the present one is refused too.
    if (status_ == Status::Future && scheduled_ <= QDateTime::currentDateTime()) {
        sendError_ = tr("Der geplante Zeitpunkt liegt in der Vergangenheit.");
        Q_EMIT changed();
        return;
    }
    sendError_.clear();
    setPhase(Phase::Sending);
    // The draft is built once, in this call; later edits do not reach the request under way.
    publishDraft(*network_, settings_, PostIdMap(postIdMapFile_), draft(), key_)
        .then(this,
              [this](const PublishResult& result) {
                  debugLog(QStringLiteral("--> Post returned <") + QString::number(result.status) + QStringLiteral(">;"));
                  if (!result.ok) {
                      sendError_ = result.error.isEmpty() ? publishMessage(result) : result.error;
                      setPhase(Phase::Ready);
                      Q_EMIT message(sendError_, 8, {}, {});
                      return;
                  }
                  if (result.postId > 0)
                      postId_ = result.postId;
                  QString text;
                  QString action;
                  // The text follows the status in the site's answer, not the one asked for, since
                  // the site may set another.
                  if (result.postStatus == QLatin1String("publish")) {
                      text = tr("Beitrag veröffentlicht");
                      if (!result.link.isEmpty())
                          action = tr("Im Browser öffnen");
                  } else if (result.postStatus == QLatin1String("future")) {
                      text = tr("Geplant für %1").arg(result.date ? localTimeText(*result.date)
                                                                  : localTimeText(scheduled_));
                  } else if (result.postStatus == QLatin1String("pending")) {
                      text = tr("Zur Prüfung eingereicht");
                  } else {
                      text = tr("Entwurf gespeichert");
                  }
                  // Set before the signals, so that receivers already see Sent; finished() goes
                  // last, and no member is read after it.
                  setPhase(Phase::Sent);
                  Q_EMIT message(text, action.isEmpty() ? 3 : 6, action, result.link);
                  Q_EMIT finished();
              })
        .onFailed(this, [this](const std::exception& e) {
            // No answer (unreachable, cut off, TLS): the reason holds no secret.
            const QString reason = QString::fromUtf8(e.what());
            // Reached when the request throws instead of giving a result; the handler above is
            // then skipped. An exception thrown inside that handler lands here as well.
            reportUncaught(QStringLiteral("publishDraft"), reason);
            sendError_ = tr("Senden fehlgeschlagen: %1").arg(reason);
            setPhase(Phase::Ready);
            Q_EMIT message(sendError_, 4, {}, {});
        });
}

} // namespace kestrova
