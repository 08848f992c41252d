// The lines of a note's comment read straight from the markup a save
// writes agree with what the HTML parser reads from the same entry.
#include "core/notes/note_quotes.h"
#include "core/notes/notes_document.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace kestrova;

TEST(CommentLines, ReadAsTheParserReadsThem)
{
    const QDateTime now(QDate(2027, 1, 2), QTime(10, 0, 0));
    const QString notes[] = {
        QStringLiteral("one line"),
        QStringLiteral("  padded  \n\n  lines  "),
        QStringLiteral("> ein Zitat\nmeine Bemerkung & <b>fett</b> \"so\" 'x'"),
        QStringLiteral("typed <br> break and <BR/> another"),
        QStringLiteral("non\u00a0breaking\u00a0space \u2013 Ümlaut 🙂"),
        QStringLiteral("carriage\r\nreturn"),
        QStringLiteral("&amp; stays text; &lt;tag&gt; too; &#169; is no reference here"),
        QStringLiteral("<div id=\"comment\">nested</div>"),
        QStringLiteral("\n"),
    };
    for (const QString& note : notes) {
        NoteEntry entry =
            splitNotesDocument(buildNoteEntry(now, QStringLiteral("https://a.example/"), QStringLiteral("T"), note))
                .front();
        const QStringList direct = commentLinesOf(entry);
        // The same markup with a blank after it is no longer in the saved
        // form, so the parser reads it.
        entry.setHtml(entry.html().toString() + u' ');
        EXPECT_EQ(direct, commentLinesOf(entry)) << note.toStdString();
    }
}
