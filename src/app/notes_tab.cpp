#include "app/notes_tab.h"

#include "app/my_home_page_state.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrova {

NotesTab::NotesTab(MyHomePageState* state, QWidget* parent)
    : QWidget(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("notesTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    empty_ = new QLabel(QStringLiteral("Liste der Notizen ist leer."));
    empty_->setObjectName(QStringLiteral("notesEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    layout->addWidget(empty_);
    connect(state_, &MyHomePageState::stateUpdated, this, &NotesTab::rebuild);
    rebuild();
}

void NotesTab::rebuild()
{
    // The entry list arrives with the notes document; until then the tab is empty.
    empty_->setVisible(true);
}

} // namespace kestrova
