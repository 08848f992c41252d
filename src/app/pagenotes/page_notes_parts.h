#pragma once
// What the page notes' widgets work with, handed to them by the screen that
// holds them: the page's notes, the list they come from, the notes session
// and the publisher (for the cards' actions) and the web view.
namespace kestrova {

class NotesSession;
class NotesStore;
class PageNotes;
class Publisher;
class WebViewController;

struct PageNotesParts {
    PageNotes* pageNotes = nullptr;
    NotesStore* store = nullptr;
    NotesSession* notes = nullptr;
    Publisher* publisher = nullptr;
    WebViewController* webView = nullptr;
};

} // namespace kestrova
