#pragma once

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QPalette>

#include "Model/AppAppearance.h"

namespace tesselwick {

// The application's look: the Fusion style with its own light palette, one
// fixed dark palette, or what the desktop prefers, read from the settings
// portal's color-scheme and followed when it changes.
class QtAppearance : public QObject {
    Q_OBJECT
public:
    static constexpr int kPortalReadTimeoutMs = 300;

    QtAppearance(QApplication& app, QDBusConnection bus);

    void apply(AppAppearance appearance);
    AppAppearance current() const { return appearance_; }
    // Whether the desktop asks for dark; false without a portal.
    bool systemPrefersDark() const { return systemDark_; }

    static QPalette lightPalette();
    static QPalette darkPalette();

public Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readColorScheme();
    void takeColorScheme(QVariant value);
    QPalette palette() const;

    QApplication& app_;
    QDBusConnection bus_;
    QPalette startPalette_;
    AppAppearance appearance_ = AppAppearance::system;
    bool systemDark_ = false;
};

}  // namespace tesselwick
