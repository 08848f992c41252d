#pragma once
// The posts tab: the posts the site publishes, one card each. The tab is made
// when it comes into view and starts its fetch then; it is discarded when it
// leaves the view.
//
// Refreshing: pull the list past its top (a mouse drag down, or the wheel or
// trackpad upwards, see PullToRefresh) or press F5; both need the list on
// show. The error text comes with a retry button, and F5 retries there too.
// While the progress indicator or the empty text is shown there is nothing
// to refresh, and leaving the tab and coming back fetches again.
#include "app/posts/wp_posts_tab_state.h"

#include <QFrame>
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace kestrova {

class BusyIndicator;
class PlainTextBlock;
class PullToRefresh;

// One post: its address (the only part that reacts to a click), its status,
// its title and its excerpt, all as plain text.
class PostCard : public QFrame {
    Q_OBJECT
public:
    explicit PostCard(const WpPost& post, QWidget* parent = nullptr);

    // The status line: "Entwurf", "Zur Prüfung", "Geplant für dd.MM.yyyy
    // HH:mm" (local time), "Veröffentlicht", "Privat"; empty for a post that
    // names none.
    static QString statusText(const WpPostDetails& details);

    PlainTextBlock* addressLine() const { return address_; }
    QLabel* statusLabel() const { return status_; }
    PlainTextBlock* titleBlock() const { return title_; }
    PlainTextBlock* excerptBlock() const { return excerpt_; }

    // Lines of the excerpt at most.
    static constexpr int kExcerptLines = 10;

Q_SIGNALS:
    void addressClicked();

private:
    PlainTextBlock* address_;
    QLabel* status_;
    PlainTextBlock* title_;
    PlainTextBlock* excerpt_;
};

class WpPostsTab : public QWidget {
    Q_OBJECT
public:
    using Deps = WpPostsTabDeps;

    explicit WpPostsTab(const Deps& deps, QWidget* parent = nullptr);
    // With a fetch of the caller's own instead of the site's feed.
    WpPostsTab(const Deps& deps, WpPostsTabState::Fetch fetch, QWidget* parent = nullptr);

    WpPostsTabState* state() const { return state_; }

    // What is on show: exactly one of the progress indicator, the message
    // (error or empty text) and the list.
    BusyIndicator* progressIndicator() const { return progress_; }
    QLabel* messageLabel() const { return message_; }
    // Shown with the error text only: fetches the posts anew (as F5 does).
    QPushButton* retryButton() const { return retry_; }
    QScrollArea* listArea() const { return list_; }
    PullToRefresh* pullToRefresh() const { return pull_; }
    QList<PostCard*> cards() const { return cards_; }
    // Below the cards when the site sent more posts than the tab lists.
    QLabel* cutNote() const { return cutNote_; }

    static QString errorText() { return tr("Fehler beim Abruf der Daten"); }
    static QString retryText() { return tr("Erneut versuchen"); }
    static QString emptyText() { return tr("Keine Beiträge gefunden."); }
    static QString cutText(qsizetype listed, qsizetype omitted)
    {
        return tr("Die Liste zeigt die ersten %1 Beiträge; %2 weitere der Seite sind ausgelassen.")
            .arg(listed)
            .arg(omitted);
    }

private:
    void build();
    void rebuild();
    void refreshFromKeyboard();

    WpPostsTabState* state_;
    QStackedLayout* pages_ = nullptr;
    QWidget* progressPage_ = nullptr;
    BusyIndicator* progress_ = nullptr;
    QWidget* messagePage_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* retry_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* listContent_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    PullToRefresh* pull_ = nullptr;
    QList<PostCard*> cards_;
    QLabel* cutNote_ = nullptr;
};

} // namespace kestrova
