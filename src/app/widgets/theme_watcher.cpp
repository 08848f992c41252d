/*
 * Holds a dark flag and announces its changes. A fixed light or dark mode sets the flag once and
 * does nothing more. System mode starts from the palette, lets an answer from the desktop portal
 * override it, and then listens for the portal's change signal, whose values reach the flag
 * through setDark().
 */
#include "app/widgets/theme_watcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>
#include <QPalette>
#include <optional>

namespace kestrova {

namespace {
const char* kPortalService = "org.freedesktop.portal.Desktop";
const char* kPortalPath = "/org/freedesktop/portal/desktop";
const char* kPortalInterface = "org.freedesktop.portal.Settings";

// color-scheme: 0 no preference, 1 prefer dark, 2 prefer light.
std::optional<bool> darkFromScheme(const QVariant& v)
{
    QVariant value = v;
    // The value can arrive as a variant inside another variant, so it is unwrapped until a plain
    // one is left.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok || scheme == 0)
        return std::nullopt;
    return scheme == 1;
}
} // namespace

ThemeWatcher::ThemeWatcher(Mode mode, QObject* parent)
    : QObject(parent)
    , mode_(mode)
{
    if (mode_ != Mode::system) {
        dark_ = mode_ == Mode::dark;
        return;
    }
    // This guess stays in force when there is no session bus, the call fails or the portal reports
    // no preference.
    dark_ = paletteLooksDark();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
                                                       QString::fromLatin1(kPortalPath),
                                                       QString::fromLatin1(kPortalInterface), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Blocks the constructor, for at most 500 milliseconds.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        if (const auto dark = darkFromScheme(reply.arguments().first()))
            dark_ = *dark;
    }
    bus.connect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                QString::fromLatin1(kPortalInterface), QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
}

void ThemeWatcher::onPortalSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value)
{
    // The signal also reports other settings, so namespace and key are both compared.
    if (mode_ != Mode::system || ns != QLatin1String("org.freedesktop.appearance")
        || key != QLatin1String("color-scheme"))
        return;
    const auto dark = darkFromScheme(value.variant());
    setDark(dark ? *dark : paletteLooksDark());
}

void ThemeWatcher::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    Q_EMIT darkChanged(dark_);
}

bool ThemeWatcher::paletteLooksDark() const
{
    const QPalette p = QGuiApplication::palette();
    // A window background darker than its text counts as dark: lightness 40 under text of 230
    // gives true, equal values give false.
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

} // namespace kestrova
