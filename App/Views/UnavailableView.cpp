/*
 * Builds a centred column of symbol, title, description and, if an action is given, a button that
 * runs it. Everything is set up in the constructor, and Qt's parent ownership frees the widgets
 * with the view.
 */
#include "Views/UnavailableView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Views/ViewParts.h"
#include "Views/InkFollower.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

UnavailableView::UnavailableView(const char* symbol, const QString& title, const QString& description,
                                 const QString& actionTitle, std::function<void()> action, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    // Equal stretches here and at the end keep the content in the middle vertically.
    column->addStretch(1);
    QLabel* icon = ViewParts::symbolLabel(this, symbol, ViewStyle::secondary, 40);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    title_ = ViewParts::plainLabel(this, title);
    QFont titleFont = ViewStyle::font(ViewStyle::TextStyle::title2);
    titleFont.setWeight(QFont::Bold);
    title_->setFont(titleFont);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    description_ = ViewParts::plainLabel(this, description);
    description_->setFont(ViewStyle::font(ViewStyle::TextStyle::body));
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignHCenter);
    InkFollower::follow(description_, QPalette::WindowText, ViewStyle::secondary);
    // The full width, so a long error wraps instead of being cut.
    column->addWidget(description_);
    // An empty function means no button: button_ stays null and actionTitle is unused.
    if (action) {
        button_ = ViewParts::button(this, actionTitle);
        // The connection owns the moved action, so it lives as long as the button and this view
        // do.
        connect(button_, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        column->addWidget(button_, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

}  // namespace tesselwick
