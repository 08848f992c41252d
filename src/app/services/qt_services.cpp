#include "app/services/qt_services.h"

#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <stdexcept>

namespace kestrova {

QString QtFileDialogs::filterFor(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& e : extensions)
        patterns << QStringLiteral("*.") + e;
    return QStringLiteral("Notes (%1)").arg(patterns.join(QLatin1Char(' ')));
}

void QtFileDialogs::getSavePath(const QString& title, const QString& proposedName, const QStringList& extensions,
                                std::function<void(std::optional<QString>)> answer)
{
    // The dialog runs after the caller has returned, so that the caller never
    // waits inside its own call.
    QTimer::singleShot(0, [parent = parent_, title, proposedName, extensions, answer]() {
        const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(proposedName);
        const QString path = QFileDialog::getSaveFileName(parent, title, start, filterFor(extensions));
        answer(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    });
}

void QtFileDialogs::getOpenPath(const QStringList& extensions, std::function<void(std::optional<QString>)> answer)
{
    QTimer::singleShot(0, [parent = parent_, extensions, answer]() {
        const QString path = QFileDialog::getOpenFileName(
            parent, QString(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
            filterFor(extensions));
        answer(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    });
}

void QtDocumentsDirectory::documentsPath(std::function<void(QString)> answer)
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        throw std::runtime_error("the documents folder is unknown");
    // A fresh account may not have the folder yet; the first save must work.
    if (!QDir().mkpath(path))
        throw std::runtime_error("the documents folder cannot be created");
    QTimer::singleShot(0, [answer, path]() { answer(path); });
}

void QtUrlLauncher::canLaunchUrl(const QUrl& url, std::function<void(bool)> answer)
{
    const QString scheme = url.scheme().toLower();
    // What the embedded web view opens itself.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file")) {
        QTimer::singleShot(0, [answer]() { answer(true); });
        return;
    }
    if (scheme.isEmpty()) {
        QTimer::singleShot(0, [answer]() { answer(false); });
        return;
    }
    // Other schemes: whether the desktop has a handler for them.
    auto* process = new QProcess();
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        const bool has = status == QProcess::NormalExit && code == 0
            && !process->readAllStandardOutput().trimmed().isEmpty();
        process->deleteLater();
        answer(has);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        answer(false);
    });
    process->start(QStringLiteral("xdg-mime"),
                   {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
}

} // namespace kestrova
