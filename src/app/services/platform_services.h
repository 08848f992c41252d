#pragma once
// Small interfaces for what the state needs of the desktop: file dialogs, the
// documents folder, the URL launcher, the message bar and the clock. Each has
// a Qt implementation (qt_services.h) and a fake for tests.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace kestrova {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen path, or nullopt when the user cancelled.
    virtual void getSavePath(const QString& title, const QString& proposedName, const QStringList& extensions,
                             std::function<void(std::optional<QString>)> answer) = 0;
    // The first picked file, or nullopt when nothing was picked.
    virtual void getOpenPath(const QStringList& extensions, std::function<void(std::optional<QString>)> answer) = 0;
};

class DocumentsDirectory {
public:
    virtual ~DocumentsDirectory() = default;
    // The user's documents folder; throws (std::exception) when it cannot be found.
    virtual void documentsPath(std::function<void(QString)> answer) = 0;
};

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether some application can open the URL.
    virtual void canLaunchUrl(const QUrl& url, std::function<void(bool)> answer) = 0;
};

class MessageBar {
public:
    virtual ~MessageBar() = default;
    // Queues a message; messages are shown one after another, each for its own time.
    virtual void show(const QString& text, int seconds) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

} // namespace kestrova
