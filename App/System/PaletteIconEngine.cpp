/*
 * Painting, pixmaps and size queries all go through tinted(), which reads the ink from the current
 * palette and returns the icon kept for that colour, making it on first use. The engine draws
 * nothing itself but forwards to that icon.
 */
#include "System/PaletteIconEngine.h"

#include <QGuiApplication>
#include <QPalette>

namespace tesselwick {

namespace {

constexpr std::size_t kKeptInks = 4;

}  // namespace

PaletteIconEngine::PaletteIconEngine(Ink ink, Tint tint) : ink_(std::move(ink)), tint_(std::move(tint)) {}

// The reference points into kept_, so it holds only until the next call, which may erase or
// reallocate.
const QIcon& PaletteIconEngine::tinted() {
    const QRgb ink = ink_(QGuiApplication::palette()).rgba();
    for (const auto& [kept, icon] : kept_)
        if (kept == ink) return icon;
    // The icon made first goes, however recently it was used.
    if (kept_.size() >= kKeptInks) kept_.erase(kept_.begin());
    kept_.emplace_back(ink, tint_(QColor::fromRgba(ink)));
    return kept_.back().second;
}

void PaletteIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    tinted().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize PaletteIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return tinted().actualSize(size, mode, state);
}

QPixmap PaletteIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return tinted().pixmap(size, 1.0, mode, state);
}

QPixmap PaletteIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) {
    // QIcon hands over the size in device pixels; the tinted icon wants it in logical ones.
    const QSize logical = scale > 0 ? (QSizeF(size) / scale).toSize() : size;
    // A request for 64 by 64 at scale 2 becomes 32 by 32 at ratio 2.
    return tinted().pixmap(logical, scale, mode, state);
}

QList<QSize> PaletteIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return tinted().availableSizes(mode, state);
}

QString PaletteIconEngine::key() const { return QStringLiteral("PaletteIconEngine"); }

// The copy shares no kept icons; it tints its own on first use.
QIconEngine* PaletteIconEngine::clone() const { return new PaletteIconEngine(ink_, tint_); }

bool PaletteIconEngine::isNull() { return tinted().isNull(); }

}  // namespace tesselwick
