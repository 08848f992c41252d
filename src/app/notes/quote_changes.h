#pragma once
// The notes whose quotes the page shown holds in other words ("Zitat
// geändert"): per note, each such quote with the note's wording and the
// page's, and the context the page's words stand in. The page's notes set
// it after each marking pass; the cards of every list read it (they show
// the change and the button "Zitat übernehmen"), and take() puts the page's
// wording into the note, as an edit of the store.
#include "core/anchor/quote_anchor.h"
#include "core/notes/note_entry.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <vector>

namespace kestrova {

class NoteChanges;

class QuoteChanges : public QObject {
    Q_OBJECT
public:
    struct Change {
        int quote = -1;      // its number among the note's quotes (quotesOf)
        QString noteWording; // the quote as the note holds it
        QuoteSelector page;  // the page's words (exact), their context and position
        bool operator==(const Change& o) const
        {
            return quote == o.quote && noteWording == o.noteWording && page.exact == o.page.exact
                && page.prefix == o.page.prefix && page.suffix == o.page.suffix && page.position == o.page.position;
        }
    };
    struct OfNote {
        QString html; // the note's entry as it was when anchored
        std::vector<Change> changes;
        bool operator==(const OfNote&) const = default;
    };

    explicit QuoteChanges(QObject* parent = nullptr);

    // By the notes' ids. Tells changed() when that differs from before.
    void setChanges(QHash<QString, OfNote> changes);
    bool isEmpty() const { return changes_.isEmpty(); }
    bool holds(const QString& id) const { return changes_.contains(id); }
    // The changed quotes of the note with this id and outer HTML; null when
    // it has none (or has changed since).
    const std::vector<Change>* changesOf(const QString& id, QStringView html) const;

    // Gives the note with outer HTML `html` the page's wording and context
    // of `change`, as an edit of the store through `changes` (one step to
    // undo; the note keeps its id, its wording before goes to its history).
    // False when the note is gone or was changed meanwhile, or nothing
    // would change.
    static bool take(kestrova::NoteChanges* changes, QStringView html, const Change& change);

Q_SIGNALS:
    void changed();

private:
    QHash<QString, OfNote> changes_;
};

} // namespace kestrova
