// What a screen reader gets: Qt's accessibility tree of every window, in
// which each control that takes focus has a name and a role, no secret is
// read out, and Tab leaves the note field and the lists.
#include "harness/every_window.h"

#include "app/notes/notes_tab.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Runs over the accessibility tree of every window that EveryWindow names and collects each breach
// as a line of text, then checks with real key presses that focus can leave text fields and lists.
// The marker below is put into two secret fields before the walk, so finding it in a node means
// that node gives a secret away. Both tests have EveryWindow show the window in question first,
// because visibility and focus depend on it.
const QString kSecret = QStringLiteral("geheim-Passwort-7731");

// Every interface below `root` that is shown.
void walk(QAccessibleInterface* node, const std::function<void(QAccessibleInterface*)>& visit, int depth = 0)
{
    // Bounds the recursion: the root has depth 0, nodes down to depth 40 are visited and depth 41
    // ends the branch. An invalid node is dropped together with its subtree.
    if (!node || !node->isValid() || depth > 40)
        return;
    visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), visit, depth + 1);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyFocusableControlHasANameAndARole_data();
    void everyFocusableControlHasANameAndARole();
    void tabLeavesTheNoteFieldAndTheLists();
};

void TestAccessibility::everyFocusableControlHasANameAndARole_data()
{
    QTest::addColumn<QString>("language");
    // Each row runs the test once more with newly built windows, and its name appears in the
    // failure output.
    QTest::newRow("de") << "de";
    QTest::newRow("en") << "en";
}

void TestAccessibility::everyFocusableControlHasANameAndARole()
{
    QFETCH(QString, language);
    AppTheme::apply(*qApp, AppTheme::lightTheme());
    EveryWindow windows(language);
    // Filled before the loop, so the marker is already there whichever window is walked first.
    windows.settingsDialog()->secretField()->setText(kSecret);
    windows.syncSection()->passwordField()->setText(kSecret);
    // Collected rather than checked on the spot: a QVERIFY inside the lambda would return from the
    // lambda alone, and one run should list all the faults.
    QStringList faults;
    int focusable = 0;
    for (const QString& name : windows.names()) {
        QWidget* window = windows.show(name, QSize(800, 600));
        walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface* node) {
            const QAccessible::State state = node->state();
            // Stands before the focusable filter, so labels, hidden and disabled nodes are
            // searched for the secret too.
            for (auto t : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
                if (node->text(t).contains(kSecret))
                    faults << QStringLiteral("%1: a secret read out by %2").arg(name, node->text(QAccessible::Name));
            // Editable content has its own interface beside name and value; it is null for nodes
            // without text.
            if (QAccessibleTextInterface* text = node->textInterface())
                if (text->text(0, text->characterCount()).contains(kSecret))
                    faults << QStringLiteral("%1: a secret in the text of %2").arg(name, node->text(QAccessible::Name));
            // Ends the visit of this node alone; walk() still goes on to its children, which may
            // well be focusable.
            if (!state.focusable || state.invisible || state.offscreen || state.disabled)
                return;
            ++focusable;
            const QObject* object = node->object();
            // A node need not have a QObject behind it; class and object name then stay empty and
            // the window's name is the remaining clue.
            const QString what = QStringLiteral("%1: %2 %3")
                                     .arg(name, object ? QString::fromLatin1(object->metaObject()->className()) : QString(),
                                          object ? object->objectName() : QString());
            if (node->text(QAccessible::Name).trimmed().isEmpty())
                faults << what + QStringLiteral(" has no name");
            // Client is what Qt reports for a plain widget with no role of its own, so it tells a
            // listener as little as NoRole.
            if (node->role() == QAccessible::NoRole || node->role() == QAccessible::Client)
                faults << what + QStringLiteral(" has no role");
        });
        if (!name.endsWith(QLatin1String(" tab")))
            window->hide();
    }
    // Keeps an empty tree from passing: with nothing walked, the fault list would be empty as
    // well.
    QVERIFY(focusable > 20);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Tab moves on from the note field and from every list; Shift+Tab back.
void TestAccessibility::tabLeavesTheNoteFieldAndTheLists()
{
    AppTheme::apply(*qApp, AppTheme::lightTheme());
    EveryWindow windows;
    QList<QWidget*> traps{windows.home()->noteField()};
    windows.show(QStringLiteral("notes tab"), QSize(800, 600));
    // Searched after the tab is shown, since isVisible() is false for lists on a page that is not
    // in front.
    for (QAbstractItemView* list : windows.home()->notesTab()->findChildren<QAbstractItemView*>())
        if (list->isVisible())
            traps << list;
    windows.show(QStringLiteral("publish dialog"));
    for (QAbstractItemView* list : windows.publishDialog()->findChildren<QAbstractItemView*>())
        if (list->isVisible())
            traps << list;
    traps << windows.publishDialog()->textField();
    QVERIFY(traps.size() >= 3);
    for (QWidget* w : traps) {
        // Collecting the widgets left another window or tab in front, and setFocus() takes hold
        // only in what is shown.
        if (w->window() == windows.mainWindow())
            windows.show(w == windows.home()->noteField() ? QStringLiteral("browser tab") : QStringLiteral("notes tab"),
                         QSize(800, 600));
        else
            windows.show(QStringLiteral("publish dialog"));
        w->setFocus(Qt::TabFocusReason);
        // Without this check a widget that refuses focus would pass below as one that lets it go.
        QVERIFY2(w->hasFocus(), qPrintable(w->objectName()));
        for (auto key : {Qt::NoModifier, Qt::ShiftModifier}) {
            w->setFocus(Qt::TabFocusReason);
            // Qt delivers Shift+Tab as Key_Backtab, so the backward round needs another key as
            // well as the modifier.
            QTest::keyClick(w, key == Qt::NoModifier ? Qt::Key_Tab : Qt::Key_Backtab, key);
            QApplication::processEvents();
            // Focus that moved to a child, such as an editor inside a list, counts as kept.
            QVERIFY2(!w->hasFocus() && !w->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QStringLiteral("%1 keeps the focus").arg(w->objectName())));
        }
    }
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
