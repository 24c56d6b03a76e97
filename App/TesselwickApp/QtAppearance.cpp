/*
 * Chooses the application's palette from the chosen appearance and the desktop's colour
 * preference. The constructor sets the style, keeps the resulting palette, then reads the
 * preference over D-Bus; it does not yet show a dark look, which takes a call to apply(). Later
 * change signals update the stored preference and repaint only while the appearance follows the
 * system.
 */
#include "TesselwickApp/QtAppearance.h"

#include <QDBusMessage>
#include <QStyle>
#include <QStyleFactory>

#include "System/SettingsPortal.h"

namespace tesselwick {

namespace {

using SettingsPortal::kInterface;
using SettingsPortal::kPath;
using SettingsPortal::kService;
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
constexpr uint kPrefersDark = 1;

struct PaletteEntry {
    QPalette::ColorRole role;
    QColor active;
    QColor disabled;
};

}  // namespace

QtAppearance::QtAppearance(QApplication& app, QDBusConnection bus) : app_(app), bus_(std::move(bus)) {
    app_.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Taken after the style is set and before any palette of ours, so it is what the system
    // appearance returns to when dark is not preferred.
    startPalette_ = app_.palette();
    readColorScheme();
}

QPalette QtAppearance::lightPalette() {
    // A style instance of its own, freed on return, gives the standard palette whatever palette
    // the application has at the moment.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion ? fusion->standardPalette() : QPalette();
}

QPalette QtAppearance::darkPalette() {
    static const PaletteEntry kEntries[] = {
        {QPalette::Window, QColor(0x2B, 0x2B, 0x2D), QColor(0x2B, 0x2B, 0x2D)},
        {QPalette::WindowText, QColor(0xEC, 0xEC, 0xEC), QColor(0x80, 0x80, 0x82)},
        {QPalette::Base, QColor(0x1E, 0x1E, 0x20), QColor(0x26, 0x26, 0x28)},
        {QPalette::AlternateBase, QColor(0x32, 0x32, 0x35), QColor(0x32, 0x32, 0x35)},
        {QPalette::Text, QColor(0xEC, 0xEC, 0xEC), QColor(0x80, 0x80, 0x82)},
        {QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93), QColor(0x60, 0x60, 0x63)},
        {QPalette::Button, QColor(0x3A, 0x3A, 0x3D), QColor(0x32, 0x32, 0x35)},
        {QPalette::ButtonText, QColor(0xEC, 0xEC, 0xEC), QColor(0x80, 0x80, 0x82)},
        {QPalette::BrightText, QColor(0xFF, 0x45, 0x3A), QColor(0xFF, 0x45, 0x3A)},
        {QPalette::Light, QColor(0x50, 0x50, 0x54), QColor(0x50, 0x50, 0x54)},
        {QPalette::Midlight, QColor(0x44, 0x44, 0x48), QColor(0x44, 0x44, 0x48)},
        {QPalette::Mid, QColor(0x2F, 0x2F, 0x32), QColor(0x2F, 0x2F, 0x32)},
        {QPalette::Dark, QColor(0x1A, 0x1A, 0x1C), QColor(0x1A, 0x1A, 0x1C)},
        {QPalette::Shadow, QColor(0x00, 0x00, 0x00), QColor(0x00, 0x00, 0x00)},
        {QPalette::Highlight, QColor(0x0A, 0x84, 0xFF), QColor(0x46, 0x46, 0x4A)},
        {QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF), QColor(0xA0, 0xA0, 0xA3)},
        {QPalette::Link, QColor(0x40, 0x9C, 0xFF), QColor(0x60, 0x80, 0xA0)},
        {QPalette::LinkVisited, QColor(0xBF, 0x5A, 0xF2), QColor(0x80, 0x60, 0x90)},
        {QPalette::ToolTipBase, QColor(0x3A, 0x3A, 0x3D), QColor(0x3A, 0x3A, 0x3D)},
        {QPalette::ToolTipText, QColor(0xEC, 0xEC, 0xEC), QColor(0xEC, 0xEC, 0xEC)},
    };
    // Roles missing from the table keep the default palette's colours.
    QPalette palette;
    for (const PaletteEntry& entry : kEntries) {
        palette.setColor(QPalette::Active, entry.role, entry.active);
        // Inactive windows get the active colours, so the look stays the same when focus moves
        // away.
        palette.setColor(QPalette::Inactive, entry.role, entry.active);
        palette.setColor(QPalette::Disabled, entry.role, entry.disabled);
    }
    return palette;
}

void QtAppearance::apply(AppAppearance appearance) {
    appearance_ = appearance;
    app_.setPalette(palette());
}

QPalette QtAppearance::palette() const {
    switch (appearance_) {
    case AppAppearance::light:
        return lightPalette();
    case AppAppearance::dark:
        return darkPalette();
    case AppAppearance::system:
        break;
    }
    // Reached only for the system appearance. For example, a scheme of 2 leaves systemDark_ false
    // and gives the starting palette, while 1 gives the dark one.
    return systemDark_ ? darkPalette() : startPalette_;
}

void QtAppearance::readColorScheme() {
    // Without a bus, systemDark_ stays false.
    if (!bus_.isConnected()) return;
    // Subscribed before the read, so a change made between the two is not missed. The slot is
    // matched by its text signature, so renaming it or changing its parameters must be repeated
    // here.
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Waited for, briefly, so the first window already has the desktop's look.
    QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    // An error or a timeout after 300 ms leaves the preference at not dark, and start-up goes on.
    const QDBusMessage reply = bus_.call(read, QDBus::Block, kPortalReadTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        takeColorScheme(reply.arguments().at(0));
}

void QtAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    // The signal reports every setting, so others are dropped here.
    if (group != kGroup || key != kKey) return;
    takeColorScheme(value.variant());
    // The preference is stored even under a fixed light or dark appearance, so a later switch to
    // system is right at once.
    if (appearance_ == AppAppearance::system) app_.setPalette(palette());
}

void QtAppearance::takeColorScheme(QVariant value) {
    // Read answers a variant inside a variant; unwrap however deep it comes.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    // A value that is not a number counts as no wish for dark.
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    // No preference (0) and light (2) both keep the palette found at start.
    systemDark_ = ok && scheme == kPrefersDark;
}

}  // namespace tesselwick
