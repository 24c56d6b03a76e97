#pragma once

#include <QLabel>
#include <QPushButton>
#include <string>

#include "System/SymbolIcons.h"

class QColor;

namespace tesselwick::ViewParts {

// A label for data: plain text, never markup.
QLabel* plainLabel(QWidget* parent, const QString& text = {});
// A label showing a symbol at `side` pixels in `ink`.
QLabel* symbolLabel(QWidget* parent, const char* symbol, const QColor& ink, int side = 16);
// The same in an ink of the palette, following changes of appearance.
QLabel* symbolLabel(QWidget* parent, const char* symbol, SymbolIcons::Ink ink, int side = 16);
// A push button that does not take Return from the window.
QPushButton* button(QWidget* parent, const QString& title);
// A button of a bar over the board: clicking it leaves the keyboard focus where it was.
QPushButton* barButton(QWidget* parent, const QString& title);
// The prominent bordered style: filled with the accent colour.
void makeProminent(QPushButton* button);
// A label cut to `lines` lines of its width.
void limitLines(QLabel* label, int lines);
// Shows `text` on as few lines as fit `width` pixels, at most `lines` (0 for
// any number), the last one ending in an ellipsis when the text runs on; the
// label gets the size of exactly those lines, so none is cut off.
void fitText(QLabel* label, const QString& text, int width, int lines = 0);

}  // namespace tesselwick::ViewParts
