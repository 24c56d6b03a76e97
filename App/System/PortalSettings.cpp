/*
 * Subscribes to the portal's change signal, then asks for both settings with asynchronous calls.
 * Replies and signals meet in apply(), which picks the flag by group and key. Nothing is announced
 * when a flag changes; readers see it at their next call of the getters.
 */
#include "System/PortalSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace tesselwick {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("enable-animations");
// 0: no preference, 1: higher contrast.
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kContrast = QStringLiteral("contrast");

}  // namespace

PortalSettings::PortalSettings(QDBusConnection bus) : bus_(std::move(bus)) {
    // Without a bus nothing is asked and both flags stay false.
    if (!bus_.isConnected()) return;
    // Any sender on the portal's path and interface: matching by the service
    // name would need its owner looked up first.
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Read after subscribing, so a change made between the two steps still arrives as a signal.
    read(kGroup, kKey);
    read(kAppearance, kContrast);
}

void PortalSettings::read(const QString& group, const QString& key) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    message << group << key;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    QPointer<PortalSettings> self(this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [self, watcher, group, key] {
        watcher->deleteLater();
        QDBusMessage reply = watcher->reply();
        // An error reply or an empty one leaves the flag as it was.
        if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        self->apply(group, key, reply.arguments().at(0));
    });
}

void PortalSettings::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    apply(group, key, value.variant());
}

void PortalSettings::apply(const QString& group, const QString& key, QVariant value) {
    const bool animations = group == kGroup && key == kKey;
    const bool contrast = group == kAppearance && key == kContrast;
    // The signal reports other settings as well; they end here.
    if (!animations && !contrast) return;
    // Read answers a variant inside a variant; unwrap however deep it comes.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    // The sense is inverted: enable-animations false sets reduceMotion_ true. A value of another
    // type is ignored rather than converted.
    if (animations && value.typeId() == QMetaType::Bool) reduceMotion_ = !value.toBool();
    // Just 1 turns this on; 0 or another number turns it off.
    if (contrast && value.typeId() == QMetaType::UInt) increaseContrast_ = value.toUInt() == 1;
}

}  // namespace tesselwick
