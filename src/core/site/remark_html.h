#pragma once
// A remark (plain text) as the HTML of a post, and back.
//
// The form: blocks separated by blank lines; a line starting with ">" is a
// quote line, and consecutive quote lines form one block quote; other lines
// of a block form one paragraph, its lines joined by <br />. Addresses
// (http://, https://, www.) become links; everything else is text: & < > "
// are escaped, so no markup of the remark reaches the post. Blocks are
// joined by "\n":
//   <p>Erste Zeile<br />zweite</p>\n<blockquote><p>Zitat</p></blockquote>
#include <QString>

#include <optional>

namespace kestrova {

struct NoteEntry;

QString remarkToHtml(const QString& remark);

// The source link line put after the text: "Quelle: " and the address as a
// link, as a paragraph (with the "\n" that joins it to the text before).
// Empty for anything but an http or https address.
QString sourceLineHtml(const QString& pageAddress);

// Whether `html` is exactly what remarkToHtml gives for some remark, maybe
// followed by a source line: then that remark, and whether the line was
// there. Otherwise nullopt (markup of another form, e.g. changed on the
// site): such a text can only be edited as HTML without losing anything.
struct RemarkOfHtml {
    QString remark;
    bool withSourceLine = false;
};
std::optional<RemarkOfHtml> htmlToRemark(const QString& html);

// The remark of an entry with its line breaks (each <br> of the comment a
// line break, the blank that the note markup puts before it dropped), or the
// entry's comment text when its markup has no comment element.
QString remarkTextOf(const NoteEntry& entry);

} // namespace kestrova
