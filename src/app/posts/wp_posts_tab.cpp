/*
 * Shows the site's posts as cards, or a progress indicator or a message in their place, as the
 * phase of a WpPostsTabState says. The state starts its fetch while it is being constructed; the
 * tab then builds its three pages once and fills them again on each stateUpdated. The retry
 * button, the pull and F5 lead to refreshPosts(), which signals at once for the waiting page and
 * again when the result is in. A click on a card's address goes back to the state, which opens the
 * post in the browser tab.
 */
#include "app/posts/wp_posts_tab.h"

#include "app/language/local_dates.h"
#include "app/widgets/app_theme.h"
#include "app/widgets/busy_indicator.h"
#include "app/widgets/plain_text_block.h"
#include "app/posts/pull_to_refresh.h"
#include "core/site/wp_posts_feed.h"

#include <QKeySequence>
#include <QLabel>
#include <QScrollArea>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// Falls back to the light theme while no theme is current.
const ThemeData& theme()
{
    return AppTheme::current() ? *AppTheme::current() : AppTheme::lightTheme();
}

void applyBodyMedium(QWidget* w)
{
    w->setFont(theme().bodyMedium.font(w->font()));
}

} // namespace

QString PostCard::statusText(const WpPostDetails& details)
{
    const QString& status = details.status;
    if (status == QLatin1String("draft"))
        return tr("Entwurf");
    if (status == QLatin1String("pending"))
        return tr("Zur Prüfung");
    if (status == QLatin1String("future")) {
        // In the interface's locale: "18.12.2026 09:05", "12/18/2026 9:05 AM".
        const QString when = details.date ? dateTimeText(details.date->toLocalTime()) : QString();
        // A scheduled post without a date, or whose date gives no text, still gets the plain
        // "Geplant".
        return when.isEmpty() ? tr("Geplant") : tr("Geplant für %1").arg(when);
    }
    if (status == QLatin1String("publish"))
        return tr("Veröffentlicht");
    if (status == QLatin1String("private"))
        return tr("Privat");
    // An unlisted status gives an empty text, which makes the card hide its status line.
    return QString();
}

PostCard::PostCard(const WpPost& post, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("postCard"));
    setAttribute(Qt::WA_StyledBackground, true);
    const LookColors& look = AppTheme::colors();
    setStyleSheet(QStringLiteral("#postCard { background: %1; border-radius: 4px; %2 }")
                      .arg(AppTheme::css(look.card),
                           look.cardBorder.isValid()
                               ? QStringLiteral("border: 1px solid %1;").arg(AppTheme::css(look.cardBorder))
                               : QString()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(4);

    address_ = new PlainTextBlock(postAddress(post));
    address_->setObjectName(QStringLiteral("postAddress"));
    QFont addressFont = address_->font();
    addressFont.setPixelSize(16);
    address_->setFont(addressFont);
    address_->setTextColor(look.link);
    address_->setLineHeightFactor(1.0);
    address_->setClickable(true);
    connect(address_, &PlainTextBlock::clicked, this, &PostCard::addressClicked);
    column->addWidget(address_);

    const QColor body = theme().bodyMedium.color;
    status_ = new QLabel(statusText(post.details()));
    status_->setObjectName(QStringLiteral("postStatus"));
    status_->setTextFormat(Qt::PlainText);
    QFont statusFont = theme().bodyMedium.font(status_->font());
    statusFont.setBold(post.details().status != QLatin1String("publish"));
    status_->setFont(statusFont);
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(body)));
    column->addWidget(status_);
    // Comes after addWidget() has made the label a child of the card: showing it while it had no
    // parent would open it as a window of its own.
    status_->setVisible(!status_->text().isEmpty());

    title_ = new PlainTextBlock(postDisplayText(post.title()));
    title_->setObjectName(QStringLiteral("postTitle"));
    applyBodyMedium(title_);
    title_->setTextColor(body);
    column->addWidget(title_);

    excerpt_ = new PlainTextBlock(postDisplayText(post.excerpt()));
    excerpt_->setObjectName(QStringLiteral("postExcerpt"));
    applyBodyMedium(excerpt_);
    excerpt_->setTextColor(body);
    excerpt_->setMaxLines(kExcerptLines);
    column->addWidget(excerpt_);
}

WpPostsTab::WpPostsTab(const Deps& deps, QWidget* parent)
    : WpPostsTab(deps, WpPostsTabState::Fetch(), parent)
{
}

WpPostsTab::WpPostsTab(const Deps& deps, WpPostsTabState::Fetch fetch, QWidget* parent)
    : QWidget(parent)
    , state_(new WpPostsTabState(deps, std::move(fetch), this))
{
    setObjectName(QStringLiteral("postsTab"));
    // Needs state_, made in the initializer list, because build() connects the retry button and
    // the pull to it.
    build();
    // The state is a child of the tab: a discarded tab hears nothing more
    // of its fetch.
    connect(state_, &WpPostsTabState::stateUpdated, this, &WpPostsTab::rebuild);
    // The state sends no signal for the fetch begun in its constructor, so the first page is
    // chosen by hand. Even a fetch that has already finished counts as waiting here; its end
    // arrives through the event loop, after the connection above.
    rebuild();
}

void WpPostsTab::build()
{
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);

    progressPage_ = new QWidget();
    auto* centre = new QVBoxLayout(progressPage_);
    progress_ = new BusyIndicator();
    progress_->setObjectName(QStringLiteral("postsProgress"));
    progress_->setColor(theme().primary.isValid() ? theme().primary : AppTheme::colors().saveButton);
    centre->addWidget(progress_, 0, Qt::AlignCenter);
    pages_->addWidget(progressPage_);

    message_ = new QLabel();
    message_->setObjectName(QStringLiteral("postsMessage"));
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    applyBodyMedium(message_);
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(theme().bodyMedium.color)));
    messagePage_ = new QWidget();
    auto* messageColumn = new QVBoxLayout(messagePage_);
    messageColumn->addStretch(1);
    messageColumn->addWidget(message_);
    retry_ = new QPushButton(retryText());
    retry_->setObjectName(QStringLiteral("postsRetry"));
    connect(retry_, &QPushButton::clicked, state_, &WpPostsTabState::refreshPosts);
    messageColumn->addWidget(retry_, 0, Qt::AlignHCenter);
    messageColumn->addStretch(1);
    pages_->addWidget(messagePage_);

    list_ = new QScrollArea();
    list_->setObjectName(QStringLiteral("postsList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listContent_ = new QWidget();
    listContent_->setObjectName(QStringLiteral("postsListContent"));
    listLayout_ = new QVBoxLayout(listContent_);
    // 10 px around the list, 2 px below each card.
    listLayout_->setContentsMargins(10, 10, 10, 12);
    listLayout_->setSpacing(2);
    cutNote_ = new QLabel();
    cutNote_->setObjectName(QStringLiteral("postsCutNote"));
    cutNote_->setTextFormat(Qt::PlainText);
    cutNote_->setWordWrap(true);
    cutNote_->setAlignment(Qt::AlignCenter);
    applyBodyMedium(cutNote_);
    cutNote_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(theme().bodyMedium.color)));
    cutNote_->hide();
    // The note and the stretch stay in the layout for good; rebuild() puts the cards in front of
    // them by index. The stretch keeps a short list at the top.
    listLayout_->addWidget(cutNote_);
    listLayout_->addStretch(1);
    list_->setWidget(listContent_);
    pages_->addWidget(list_);

    pull_ = new PullToRefresh(list_);
    connect(pull_, &PullToRefresh::refreshRequested, state_, &WpPostsTabState::refreshPosts);

    auto* refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works wherever in the window the focus is, not just inside the tab.
    refreshKey->setContext(Qt::WindowShortcut);
    connect(refreshKey, &QShortcut::activated, this, &WpPostsTab::refreshFromKeyboard);
}

void WpPostsTab::refreshFromKeyboard()
{
    // The keyboard's stand-in for pulling the list (with the list on show)
    // and for the retry button (with the error text on show).
    const auto phase = state_->phase();
    // The retry button and the list need no such check, being usable only while their page is on
    // show. The shortcut has no page, and during waiting it would drop the running fetch and start
    // over.
    if (phase == WpPostsTabState::Phase::list || phase == WpPostsTabState::Phase::failed)
        state_->refreshPosts();
}

// Throws the cards away in each phase and makes them anew from the state, so a refresh empties the
// list as soon as waiting begins.
void WpPostsTab::rebuild()
{
    // Old cards go later: a rebuild can start inside an event of the list.
    for (PostCard* card : std::as_const(cards_)) {
        // Taken out of the layout at once, so that the indexes used below start from an empty
        // front, and hidden because deleteLater() acts only when control is back in the event
        // loop.
        listLayout_->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    cards_.clear();

    switch (state_->phase()) {
    case WpPostsTabState::Phase::waiting:
        pages_->setCurrentWidget(progressPage_);
        break;
    case WpPostsTabState::Phase::failed:
        message_->setText(errorText());
        // Failure and an empty feed share the message page, so each case sets the button's
        // visibility itself.
        retry_->show();
        pages_->setCurrentWidget(messagePage_);
        break;
    case WpPostsTabState::Phase::empty:
        message_->setText(emptyText());
        retry_->hide();
        pages_->setCurrentWidget(messagePage_);
        break;
    case WpPostsTabState::Phase::list: {
        // The place for the next card: three posts go to 0, 1 and 2, which pushes the note to 3
        // and the stretch to 4.
        int at = 0;
        for (const WpPost& post : state_->posts()) {
            auto* card = new PostCard(post);
            // The post is captured by value, because a refresh clears the state's list while the
            // card may still exist.
            connect(card, &PostCard::addressClicked, state_, [state = state_, post]() {
                state->openPostInBrowseTab(post);
            });
            listLayout_->insertWidget(at++, card);
            cards_.append(card);
        }
        // With 50 cards and 7 posts left out the note reads cutText(50, 7). With none left out its
        // text is cleared, as the label outlives the rebuild.
        const qsizetype omitted = state_->omittedPosts();
        cutNote_->setText(omitted > 0 ? cutText(cards_.size(), omitted) : QString());
        cutNote_->setVisible(omitted > 0);
        pages_->setCurrentWidget(list_);
        break;
    }
    }
}

} // namespace kestrova
