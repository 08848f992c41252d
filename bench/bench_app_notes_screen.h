#pragma once
// The notes tab of a window with very large lists, for the benchmarks of the
// app layer: documents as saves build them, their notes files, and a tab in
// a window of a usual size opened on them. Runs on the offscreen platform.
#include "app/home/my_home_page_state.h"
#include "app/notes/notes_list_view.h"
#include "app/notes/notes_tab.h"
#include "bench_documents.h"
#include "core/notes/note_search.h"
#include "core/notesfile/notes_file.h"
#include "core/store/notes_store.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace kestrova::bench {

// A document of `count` entries as saves build it (newest first), with
// comments of one to three lines; the third wraps on a narrow card.
inline QString makeDocument(int count, int first = 0)
{
    return bench::makeEntries(count, first,
                              QStringLiteral("Dritte Zeile: a < b & c > d, und ein l\u00e4ngerer Satz, der auf "
                                             "einer schmalen Karte umbricht."));
}

inline const QString& document(int count)
{
    return bench::cachedDocument(count, [](int n) { return makeDocument(n); });
}

inline Settings benchSettings()
{
    Settings s;
    s.keyTextPrefix = QStringLiteral("k7");
    s.keyTextSuffix = QStringLiteral("#Q");
    return s;
}

// The notes file of `count` entries, written once per count.
inline QString notesFile(int count)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    auto it = files.find(count);
    if (it == files.end()) {
        const QString path = dir.filePath(QStringLiteral("notes-%1.ksvn").arg(count));
        const QString key = keyText(benchSettings(), notesPasswordOf(path));
        if (!bench::writeNotesFileOf(path, key, document(count)))
            qFatal("cannot write %s", qPrintable(path));
        it = files.emplace(count, path).first;
    }
    return it->second;
}

// A state without services (the tab needs none to show) and its tab in a
// window of a usual size.
struct Screen {
    Settings settings = benchSettings();
    MyHomePageState state{settings, HomeServices{}};
    std::unique_ptr<NotesTab> tab;

    Screen()
    {
        tab = std::make_unique<NotesTab>(state.notes(), state.publisher());
        tab->resize(900, 700);
        tab->show();
        QCoreApplication::processEvents();
    }
    // Opens the notes file of `count` entries through the store (decryption
    // and parse on its workers, the entries applied on this thread), then
    // the paint that shows them.
    void load(int count)
    {
        QEventLoop loop;
        bool done = false;
        state.notesStore()->open(notesFile(count), [&](const NotesStore::Outcome& o) {
            if (!o.ok)
                qFatal("open failed: %s", qPrintable(o.error));
            done = true;
            loop.quit();
        });
        if (!done)
            loop.exec();
        paint();
    }
    // Lets the search index built on a worker arrive, as the event loop of
    // the app would soon after a load.
    void settle()
    {
        tab->search()->waitForResults();
        QCoreApplication::processEvents();
    }
    void clear()
    {
        state.notesStore()->adoptDocument(QStringLiteral(" "));
        paint();
    }
    void paint()
    {
        tab->listView()->viewport()->repaint();
    }
};

} // namespace kestrova::bench
