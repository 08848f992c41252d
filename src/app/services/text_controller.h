#pragma once
// An observable text shared between the state and the text fields bound to it.
#include <QObject>
#include <QString>

namespace kestrova {

class TextController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const QString& text() const { return text_; }
    void setText(const QString& text)
    {
        if (text == text_)
            return;
        text_ = text;
        Q_EMIT changed(text_);
    }
    void clear() { setText(QString()); }

Q_SIGNALS:
    void changed(const QString& text);

private:
    QString text_;
};

} // namespace kestrova
