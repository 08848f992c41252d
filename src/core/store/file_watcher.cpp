/*
 * Turns the notices of a QFileSystemWatcher into one delayed signal: watch() chooses the paths,
 * noticed() takes up a replaced file again and restarts a single-shot timer, and the timeout emits
 * changed().
 */
#include "core/store/file_watcher.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace kestrova {

NotesFileWatcher::NotesFileWatcher(QObject* parent)
    : QObject(parent)
    , settle_(new QTimer(this))
{
    settle_->setSingleShot(true);
    settle_->setInterval(100);
    connect(settle_, &QTimer::timeout, this, &NotesFileWatcher::changed);
}

void NotesFileWatcher::watch(const QString& path)
{
    // The same path again keeps the watcher and just adds what is not watched yet, such as a file
    // created since.
    if (path != path_) {
        delete watcher_;
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, &NotesFileWatcher::noticed);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &NotesFileWatcher::noticed);
        path_ = path;
    }
    const QFileInfo info(path_);
    if (QFileInfo::exists(info.absolutePath()) && !watcher_->directories().contains(info.absolutePath()))
        watcher_->addPath(info.absolutePath());
    if (info.exists() && !watcher_->files().contains(info.absoluteFilePath()))
        watcher_->addPath(info.absoluteFilePath());
}

void NotesFileWatcher::noticed()
{
    // An atomic rename replaces the file: watch the new one.
    const QFileInfo info(path_);
    if (info.exists() && !watcher_->files().contains(info.absoluteFilePath()))
        watcher_->addPath(info.absoluteFilePath());
    // start() restarts a running timer: notices at 0, 60 and 120 ms give one changed() at about
    // 220 ms.
    settle_->start();
}

} // namespace kestrova
