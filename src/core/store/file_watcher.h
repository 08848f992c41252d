#pragma once
// Watches one notes file for changes by other writers: the file itself and
// its folder (an atomic rename replaces the file, and the new one is
// watched in turn). A burst of change notices becomes one changed() signal
// once the file has been quiet for a moment.
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace kestrova {

class NotesFileWatcher : public QObject {
    Q_OBJECT
public:
    explicit NotesFileWatcher(QObject* parent = nullptr);

    // Starts watching `path` (and stops watching the file before it).
    void watch(const QString& path);

Q_SIGNALS:
    // The file (or its folder) changed and has settled.
    void changed();

private:
    void noticed();

    QString path_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* settle_ = nullptr;
};

} // namespace kestrova
