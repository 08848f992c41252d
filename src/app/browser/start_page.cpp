/*
 * Builds the page shown in place of a web page: a heading, an explanation, two buttons and a
 * status line that is hidden at first. The page acts on nothing itself. A click leaves as
 * settingsRequested() or demoRequested(), and whoever handles it can report progress or a failure
 * back through setStatus().
 */
#include "app/browser/start_page.h"

#include "app/widgets/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

// The widgets are made without a parent; they get one, and with it an owner, when their layouts
// are installed on content and on this page.
StartPage::StartPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("startPage"));
    // Without this attribute a subclass of QWidget does not paint a background set by a style
    // sheet.
    setAttribute(Qt::WA_StyledBackground, true);

    auto* heading = new QLabel(tr("Willkommen bei Kestrova"));
    heading->setObjectName(QStringLiteral("startHeading"));
    QFont big = heading->font();
    // Relative to the inherited font, so the heading follows the user's font size: 10 points
    // become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    heading->setFont(big);

    auto* text = new QLabel(
        tr("Kestrova zeigt eine Web-Seite in diesem Browser-Tab. Zu jeder Seite schreibst du unten eine Notiz "
           "und speicherst sie mit „Save to my Notes“ in deiner Notizliste – eine verschlüsselte Datei, die nur "
           "auf deinem Rechner liegt. Der Tab „.. published, on Web.“ listet die Beiträge der Seite, und jede "
           "Notiz lässt sich dort als Beitrag oder Entwurf veröffentlichen.\n\n"
           "Noch ist keine Seite eingestellt. Trage die Adresse deiner Seite in den Einstellungen ein, oder "
           "probiere alles mit der mitgelieferten Demo-Seite aus, die nur auf diesem Rechner läuft."));
    text->setObjectName(QStringLiteral("startText"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);

    settings_ = new QPushButton(tr("Einstellungen öffnen"));
    settings_->setObjectName(QStringLiteral("openSettingsButton"));
    demo_ = new QPushButton(tr("Demo-Seite verwenden"));
    demo_->setObjectName(QStringLiteral("useDemoSiteButton"));
    for (QPushButton* b : {settings_, demo_}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::StrongFocus);
    }
    settings_->setDefault(true);
    connect(settings_, &QPushButton::clicked, this, &StartPage::settingsRequested);
    connect(demo_, &QPushButton::clicked, this, &StartPage::demoRequested);

    status_ = new QLabel();
    status_->setObjectName(QStringLiteral("startStatus"));
    status_->setWordWrap(true);
    // Plain text, so that a reason holding "<" or "&" appears as it is and is not read as markup.
    status_->setTextFormat(Qt::PlainText);
    status_->hide();

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    buttons->addWidget(settings_);
    buttons->addWidget(demo_);
    buttons->addStretch(1);

    auto* column = new QVBoxLayout();
    column->setSpacing(16);
    column->addWidget(heading);
    column->addWidget(text);
    column->addLayout(buttons);
    column->addWidget(status_);

    // A readable column in the middle of the area, however wide it is.
    auto* content = new QWidget();
    content->setLayout(column);
    // The row shares its width 1:4:1. At 900 pixels the content gets 600; at 1200 its share would
    // be 800, so the limit holds it at 640 and the sides take the rest.
    content->setMaximumWidth(640);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto* centered = new QHBoxLayout();
    centered->addStretch(1);
    centered->addWidget(content, 4);
    centered->addStretch(1);
    outer->addLayout(centered);
    // Twice the stretch of the top, so the content sits somewhat above the middle.
    outer->addStretch(2);
}

void StartPage::setStatus(const QString& text)
{
    status_->setText(text);
    // An empty text hides the line, which then takes no room in the column.
    status_->setVisible(!text.isEmpty());
}

} // namespace kestrova
