#pragma once
// The notes files opened or saved last, newest first, at most five: the app
// opens the first that still exists at start and lists them in its menu.
// One file of paths, a line each, read afresh and written at once
// (atomically), so several windows share it.
#include <QString>
#include <QStringList>

namespace kestrova {

class RecentFiles {
public:
    static constexpr int kMaxFiles = 5;

    explicit RecentFiles(QString listFile);

    const QString& listFile() const { return listFile_; }

    // The paths, newest first (a missing or unreadable list is empty).
    QStringList paths() const;
    // The newest path that still names a file; empty when none does.
    QString lastExisting() const;
    // Puts `path` (made absolute) in front; false when the list cannot be written.
    bool add(const QString& path);

private:
    QString listFile_;
};

// $XDG_DATA_HOME/kestrova/recent-files (XDG_DATA_HOME defaulting to ~/.local/share).
QString defaultRecentFilesList();

} // namespace kestrova
