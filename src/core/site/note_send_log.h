#pragma once
// Which state of its note each post was last sent from here: a fingerprint
// of the note's address, title and comment per site and post. "Publish" on a
// post that exists sends the note's title and text again only when the note
// changed since; whatever the send dialog or the site made of the post
// stays otherwise.
#include <QString>

#include <optional>

namespace kestrova {

// The fingerprint of a note: the hash part of its post key (postKeyOf).
QString noteFingerprint(const QString& address, const QString& title, const QString& comment);

// A JSON file {"<site base address>": {"<post id>": "<fingerprint>", ...}},
// read afresh by every call and written at once and atomically, like the
// post id map beside it.
class NoteSendLog {
public:
    explicit NoteSendLog(QString filePath);

    std::optional<QString> lastSent(const QString& site, qint64 postId) const;
    // False when the file cannot be written.
    bool record(const QString& site, qint64 postId, const QString& fingerprint);

private:
    QString path_;
};

// The log kept beside a post id map file: post-notes.json in its folder.
QString noteSendLogBeside(const QString& postIdMapFile);

} // namespace kestrova
