// The notes of one page as a model of their own over the notes list: after
// every step of random inserts and removals anywhere in the list, and after
// a change of page or a reset, its rows must be the page's entries newest
// first (same-second entries in list order), with well-formed signals.
#include "app/notes/notes_list_model.h"
#include "app/pagenotes/page_notes_model.h"
#include "core/notes/notes_document.h"
#include "core/notes/page_address.h"
#include "core/notes/page_index.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QtTest>

using namespace kestrova;

class TestPageNotesModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsTheListAndThePage();
    void aLongListShowsItsPageOnceIndexed();
};

namespace {

class ListSource : public NoteEntrySource {
public:
    NoteEntryList list;
    const NoteEntryList& entries() const override { return list; }
    void insert(int at, const NoteEntryList& more)
    {
        Q_EMIT entriesAboutToBeInserted(at, int(more.size()));
        list.insert(list.begin() + at, more.begin(), more.end());
        Q_EMIT entriesInserted(at, int(more.size()));
    }
    void remove(int at, int count)
    {
        Q_EMIT entriesAboutToBeRemoved(at, count);
        list.erase(list.begin() + at, list.begin() + at + count);
        Q_EMIT entriesRemoved(at, count);
    }
    void reset(NoteEntryList entries)
    {
        Q_EMIT entriesAboutToBeReset();
        list = std::move(entries);
        Q_EMIT entriesReset();
    }
};

NoteEntry entryFor(const QString& address, const QString& note, int minute, int second)
{
    const QDateTime when(QDate(2024, 3, 14), QTime(9, minute, second));
    return splitNotesDocument(buildNoteEntry(when, address, QStringLiteral("T"), note)).front();
}

// The comments the page's rows must show, worked out from the whole list.
QStringList expected(const NoteEntryList& list, const QString& key)
{
    NoteEntryList page;
    for (const NoteEntry& e : list) {
        if (pageKey(e.address) == key)
            page.push_back(e);
    }
    std::stable_sort(page.begin(), page.end(), newerEntry);
    QStringList out;
    for (const NoteEntry& e : page)
        out << e.comment;
    return out;
}

QStringList shown(const QAbstractItemModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(NotesListModel::CommentRole).toString();
    return out;
}

} // namespace

void TestPageNotesModel::followsTheListAndThePage()
{
    const QString pages[] = {QStringLiteral("https://a.example/x"), QStringLiteral("https://A.example/x#f"),
                             QStringLiteral("https://b.example/"), QStringLiteral("https://c.example/")};
    ListSource source;
    PageIndex index(&source);   // before the models, as the app connects them
    NotesListModel entries(&source);
    PageNotesModel model(&entries, &index);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setPageKey(pageKey(pages[0]));
    QRandomGenerator random(39);
    int serial = 0;
    for (int step = 0; step < 300; ++step) {
        const int size = int(source.list.size());
        const int what = random.bounded(10);
        if (what == 0) {
            model.setPageKey(pageKey(pages[random.bounded(4)]));
        } else if (size > 0 && what < 4) {
            const int at = random.bounded(size);
            source.remove(at, 1 + random.bounded(std::min(3, size - at)));
        } else {
            NoteEntryList more;
            for (int n = 1 + random.bounded(3); n > 0; --n) {
                // Several entries of one second keep their list order.
                more.push_back(entryFor(pages[random.bounded(4)], QString::number(++serial), random.bounded(3),
                                        random.bounded(2)));
            }
            source.insert(random.bounded(size + 1), more);
        }
        QCOMPARE(shown(model), expected(source.list, model.pageKey()));
    }
    source.reset(NoteEntryList(source.list.begin(), source.list.begin() + source.list.size() / 2));
    QCOMPARE(shown(model), expected(source.list, model.pageKey()));
    model.setPageKey(QString());
    QCOMPARE(model.rowCount(), 0);
}

void TestPageNotesModel::aLongListShowsItsPageOnceIndexed()
{
    const QString busy = QStringLiteral("https://busy.example/");
    NoteEntryList list;
    for (int i = 0; i < int(PageIndex::kWorkerLimit) + 10; ++i)
        list.push_back(entryFor(i % 100 == 0 ? busy : QStringLiteral("https://n%1.example/").arg(i), QString::number(i), i % 60, 0));
    ListSource source;
    PageIndex index(&source);
    NotesListModel entries(&source);
    PageNotesModel model(&entries, &index);
    model.setPageKey(pageKey(busy));
    source.reset(list);
    // While the index builds on a worker, nothing waits for it.
    QVERIFY(index.isBuilding());
    QCOMPARE(model.rowCount(), 0);
    QTRY_COMPARE(shown(model), expected(source.list, pageKey(busy)));
    QCOMPARE(model.rowCount(), int(list.size()) / 100 + 1);
}

QTEST_GUILESS_MAIN(TestPageNotesModel)
#include "tst_page_notes_model.moc"
