#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

namespace tesselwick {

// The desktop's animation and contrast settings, read through the settings
// portal (org.freedesktop.portal.Settings) without waiting, then followed by
// its SettingChanged signal. Off until, or unless, a portal answers.
class PortalSettings : public QObject {
    Q_OBJECT
public:
    explicit PortalSettings(QDBusConnection bus);

    bool reduceMotion() const { return reduceMotion_; }
    bool increaseContrast() const { return increaseContrast_; }

public Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& group, const QString& key);
    void apply(const QString& group, const QString& key, QVariant value);

    QDBusConnection bus_;
    bool reduceMotion_ = false;
    bool increaseContrast_ = false;
};

}  // namespace tesselwick
