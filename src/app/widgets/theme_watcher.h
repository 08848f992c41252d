#pragma once
// Follows the desktop's light or dark appearance: the freedesktop portal's
// colour-scheme setting where a portal answers, the palette otherwise.
#include <QDBusVariant>
#include <QObject>

namespace kestrova {

class ThemeWatcher : public QObject {
    Q_OBJECT
public:
    enum class Mode { system, light, dark };
    explicit ThemeWatcher(Mode mode, QObject* parent = nullptr);
    bool isDark() const { return dark_; }

Q_SIGNALS:
    void darkChanged(bool dark);

private Q_SLOTS:
    void onPortalSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

private:
    void setDark(bool dark);
    bool paletteLooksDark() const;

    Mode mode_;
    bool dark_ = false;
};

} // namespace kestrova
