#pragma once

#include <QLabel>
#include <QPushButton>
#include <string>

class QColor;

namespace tesselwick::ViewParts {

// A label for data: plain text, never markup.
QLabel* plainLabel(QWidget* parent, const QString& text = {});
// A label showing a symbol at `side` pixels in `ink`.
QLabel* symbolLabel(QWidget* parent, const char* symbol, const QColor& ink, int side = 16);
// A push button that does not take Return from the window.
QPushButton* button(QWidget* parent, const QString& title);
// A button of a bar over the board: clicking it leaves the keyboard focus where it was.
QPushButton* barButton(QWidget* parent, const QString& title);
// The prominent bordered style: filled with the accent colour.
void makeProminent(QPushButton* button);
// A label cut to `lines` lines of its width.
void limitLines(QLabel* label, int lines);

}  // namespace tesselwick::ViewParts
