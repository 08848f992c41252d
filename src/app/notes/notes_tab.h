#pragma once
// The notes tab: a search field, the number of matches while searching, and
// the entries of the notes list as cards (or the text for an empty list).
#include "core/notes/note_entry.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QLineEdit;
class QMenu;
class QStackedLayout;

namespace kestrova {

class NoteCardActions;
class NoteSearch;
class NotesSession;
class NotesSyncSession;
class Publisher;
class NotesFilterModel;
class NotesListModel;
class NotesListView;
class NotesTagList;
class TagIndex;

class NotesTab : public QWidget {
    Q_OBJECT
public:
    // `sync` (may be null) feeds the line that tells how the notes file is synced.
    NotesTab(NotesSession* notes, Publisher* publisher, NotesSyncSession* sync = nullptr, QWidget* parent = nullptr);
    ~NotesTab() override;

    // The centred text shown when there are no entries.
    QLabel* emptyLabel() const { return empty_; }
    // "Passphrase erneut eingeben", below it while the file wants its passphrase.
    QPushButton* retryPassphraseButton() const { return retryPassphrase_; }
    // The cards, shown when there are entries.
    NotesListView* listView() const { return list_; }
    // The search field ("Notizen durchsuchen …"; Ctrl+F focuses it, Escape
    // clears it) and the line "N von M Notizen" shown while it holds words.
    QLineEdit* searchField() const { return searchField_; }
    QLabel* countLabel() const { return count_; }
    // The sync's one line below the list (hidden while the file is not linked).
    QLabel* syncStatusLabel() const { return syncStatus_; }
    NoteSearch* search() const { return search_; }
    // The positions in the notes list of the entries the tab shows now.
    std::vector<int> shownRows() const;
    // The models: every entry, and the entries the search shows.
    NotesListModel* entriesModel() const { return model_; }
    NotesFilterModel* shownModel() const { return shown_; }
    // The tags of the notes, and the tag list with counts beside the cards.
    TagIndex* tagIndex() const { return tagIndex_; }
    NotesTagList* tagList() const { return tagList_; }
    // Narrows the cards to the notes with `tag` (the search becomes "tag:NAME").
    void narrowToTag(const QString& tag);
    // The delete menu of a link while it is open.
    QMenu* contextMenu() const;

private:
    void entriesChanged();
    void updateCount();
    void searchChanged(const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    NotesSession* notes_;
    Publisher* publisher_;
    NoteEntrySource* source_ = nullptr;
    TagIndex* tagIndex_ = nullptr;
    NoteSearch* search_ = nullptr;
    NotesTagList* tagList_ = nullptr;
    NotesListModel* model_ = nullptr;
    NotesFilterModel* shown_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QWidget* listPage_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* retryPassphrase_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* syncStatus_ = nullptr;
    NotesListView* list_ = nullptr;
    NoteCardActions* actions_ = nullptr;
};

} // namespace kestrova
