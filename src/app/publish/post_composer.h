#pragma once
// The state of the send dialog ("Veröffentlichen …") for one note entry, over
// the WordPress REST API: the title, the text, the source line, the
// categories, the tags, the status and its date, and the send itself.
//
// Contract:
//   - Made from the entry: the title without its quotation marks, the remark
//     with its line breaks as plain text (turned into safe HTML when sent,
//     see core/site/remark_html.h), the source line on.
//   - start() reads what the user may do, every page of the site's
//     categories and, when this entry became a post before, that post
//     (context "edit"): then the dialog starts from the site's title, text,
//     status, date, categories and tags, and says so when the site changed
//     the post after the last send from here. A text that is no remark of
//     ours (markup added on the site) is edited as HTML, unchanged.
//   - send() sends once: while a send or a load is under way it does
//     nothing (a double click sends one request). The outcome goes to
//     message(): "Beitrag veröffentlicht" (with "Im Browser öffnen" for the
//     post's link), "Entwurf gespeichert", "Zur Prüfung eingereicht",
//     "Geplant für 18.12.2026 09:00" (date and time in the locale's form),
//     or the German error, which also stays
//     in sendError().
//   - No text it makes holds the application password.
#include "core/notes/note_entry.h"
#include "core/config/settings.h"
#include "core/site/post_id_map.h"
#include "core/site/wp_post_edit.h"
#include "core/site/wp_post_service.h"
#include "core/site/wp_rest_client.h"
#include "core/site/wp_terms.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

#include <optional>

class QNetworkAccessManager;

namespace kestrova {

struct PostDraft;

class PostComposer : public QObject {
    Q_OBJECT
public:
    enum class Status { Draft, Pending, Publish, Future };
    enum class Phase { Loading, Ready, Sending, Sent };

    // `postIdMapFile`: the post id map (PostIdMap) that says which post this
    // entry became, under `key`; the send log beside it tells when it was
    // last sent.
    PostComposer(const Settings& settings, QNetworkAccessManager* network, QString postIdMapFile,
                 const NoteEntry& entry, const PostMapKey& key, QObject* parent = nullptr);
    ~PostComposer() override;

    const NoteEntry& entry() const { return entry_; }
    Phase phase() const { return phase_; }
    bool canSend() const { return phase_ == Phase::Ready && !blocked_; }

    // Starts the reads described above (once).
    void start();

    // --- the fields ---------------------------------------------------------
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    // The text: a remark (plain text) or, when textIsHtml(), HTML as the site holds it.
    const QString& text() const { return text_; }
    void setText(const QString& text);
    bool textIsHtml() const { return textIsHtml_; }
    bool withSourceLine() const { return withSourceLine_; }
    void setWithSourceLine(bool on);
    // Whether the page address can be linked at all (http or https).
    bool hasSourceLine() const;
    Status status() const { return status_; }
    void setStatus(Status status);
    // The time of a scheduled post, local.
    const QDateTime& scheduled() const { return scheduled_; }
    void setScheduled(const QDateTime& local);

    // The site's categories (all pages), in the site's order, and the ids checked.
    const QList<WpTerm>& categories() const { return categories_; }
    const QSet<qint64>& checkedCategories() const { return checked_; }
    void setCategoryChecked(qint64 id, bool checked);
    // Makes a category (when canCreateCategories()) and checks it.
    void createCategory(const QString& name);

    // The chosen tags, in the order chosen.
    const QList<WpTerm>& tags() const { return tags_; }
    // Asks the site for tags whose names contain `text`; the names come with
    // tagSuggestions().
    void searchTags(const QString& text);
    // Adds the tag of that name: the site's own when it has one, else a new
    // one when the user may make tags (else an error in notice()).
    void addTag(const QString& name);
    void removeTag(qint64 id);

    // --- what the user may do, and what the dialog says --------------------
    bool canPublish() const { return rights_.canPublish; }
    bool canCreateCategories() const { return rights_.canCreateCategories; }
    bool canCreateTags() const { return rights_.canCreateTags; }
    // A failed read (German); while set because the post could not be read,
    // sending is blocked so that nothing on the site is overwritten unseen.
    const QString& loadError() const { return loadError_; }
    // The site changed the post after the last send from here, or the post is gone.
    const QString& warning() const { return warning_; }
    // A passing remark (a tag that cannot be made, a category made).
    const QString& notice() const { return notice_; }
    const QString& sendError() const { return sendError_; }
    // The post this entry became before, if any.
    std::optional<qint64> postId() const { return postId_; }

    // The HTML content that send() would send.
    QString contentHtml() const;
    // A whole HTML document showing the title and the text as the post's
    // page would (for the local preview).
    QString previewHtml() const;
    // The draft that send() would send.
    PostDraft draft() const;

    // Sends the post (see the contract). Does nothing unless canSend().
    void send();

Q_SIGNALS:
    void changed();
    void tagSuggestions(const QStringList& names);
    // The post is on the site; the dialog may close.
    void finished();
    // A text for the message bar; with an action when actionText is not empty.
    void message(const QString& text, int seconds, const QString& actionText, const QString& link);

private:
    void setPhase(Phase phase);
    void stepDone();
    void adoptSitePost(const SitePost& post);
    QString statusName() const;

    Settings settings_;
    QNetworkAccessManager* network_;
    QString postIdMapFile_;
    NoteEntry entry_;
    PostMapKey key_;
    std::optional<WpRestClient> client_;
    Phase phase_ = Phase::Loading;
    bool started_ = false;
    bool blocked_ = false;
    int pendingReads_ = 0;

    QString title_;
    QString text_;
    bool textIsHtml_ = false;
    bool withSourceLine_ = true;
    Status status_ = Status::Draft;
    bool statusChosen_ = false;
    QDateTime scheduled_;
    bool wasScheduled_ = false;   // the site's post was a scheduled one
    QList<WpTerm> categories_;
    QSet<qint64> checked_;
    QList<WpTerm> tags_;
    UserRights rights_;
    QString loadError_;
    QString warning_;
    QString notice_;
    QString sendError_;
    std::optional<qint64> postId_;
    int tagSearch_ = 0;   // the number of the newest tag search
};

} // namespace kestrova
