#pragma once
// What the debug log says of the site's answer to a sent note. The answer
// echoes the post it made, and so the note's remark, title and page: the log
// names only the status, the post's number and the site's error code, so that
// nothing of a note reaches stderr or the system journal.
#include <QByteArray>
#include <QString>

namespace kestrova {

// "Beitrag erfolgreich gesendet: Status 201, Beitrag 7"; without ", Beitrag N"
// when the answer names no post number.
QString sentAnswerLogLine(int status, const QByteArray& body);

// "Fehler: 400 (rest_invalid_param)"; the code in brackets only when the
// answer carries one made of letters, digits, "_", "-" and "." (a site's
// free text never goes into the log).
QString failedAnswerLogLine(int status, const QByteArray& body);

} // namespace kestrova
