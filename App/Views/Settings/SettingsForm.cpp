#include "Views/Settings/SettingsForm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include "Views/Settings/RoundedFrame.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

namespace {

constexpr int kSectionRadius = 8;

// A segment of a segmented control; the chosen one is filled with the
// highlight, which stands out from the others in light and dark alike.
class SegmentButton : public QToolButton {
protected:
    void paintEvent(QPaintEvent* event) override {
        if (!isChecked()) {
            QToolButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.palette.setColor(QPalette::Button, option.palette.color(QPalette::Highlight));
        option.palette.setColor(QPalette::ButtonText, option.palette.color(QPalette::HighlightedText));
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

QLabel* rowLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

QHBoxLayout* addRow(QVBoxLayout* section, const QString& text, QWidget* control) {
    auto* row = new QHBoxLayout;
    QLabel* label = rowLabel(text);
    label->setBuddy(control);
    row->addWidget(label, 1);
    row->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    section->addLayout(row);
    return row;
}

}  // namespace

SettingsForm::SettingsForm(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout_->setSpacing(kPadding / 2);
}

QVBoxLayout* SettingsForm::addSection(const QString& header) { return addSection(header, nullptr); }

QVBoxLayout* SettingsForm::addSection(const QString& header, QWidget** box) {
    auto* section = new QWidget;
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kPadding / 4);
    if (!header.isEmpty()) {
        auto* title = new QLabel(header);
        title->setTextFormat(Qt::PlainText);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setObjectName(QStringLiteral("sectionHeader"));
        stack->addWidget(title);
    }
    auto* frame = new RoundedFrame([](const QPalette& palette) { return palette.color(QPalette::AlternateBase); },
                                   kSectionRadius);
    frame->setObjectName(QStringLiteral("settingsSection"));
    auto* rows = new QVBoxLayout(frame);
    rows->setContentsMargins(12, 10, 12, 10);
    stack->addWidget(frame);
    layout_->addWidget(section);
    if (box) *box = section;
    return rows;
}

QCheckBox* SettingsForm::addToggle(QVBoxLayout* section, const QString& text, const QString& name) {
    auto* box = new QCheckBox;
    box->setObjectName(name);
    box->setAccessibleName(text);
    addRow(section, text, box);
    return box;
}

QComboBox* SettingsForm::addPicker(QVBoxLayout* section, const QString& text, const QString& name) {
    auto* picker = new QComboBox;
    picker->setObjectName(name);
    picker->setAccessibleName(text);
    addRow(section, text, picker);
    return picker;
}

QButtonGroup* SettingsForm::addSegmented(QVBoxLayout* section, const QString& text, const QStringList& options,
                                         const QString& name) {
    auto* segments = new QWidget;
    segments->setObjectName(name);
    segments->setAccessibleName(text);
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(segments);
    group->setExclusive(true);
    for (int index = 0; index < options.size(); ++index) {
        auto* button = new SegmentButton;
        button->setText(options[index]);
        button->setCheckable(true);
        button->setAutoRaise(false);
        group->addButton(button, index);
        row->addWidget(button);
    }
    addRow(section, text, segments);
    return group;
}

QPushButton* SettingsForm::addButton(const QString& title, const QString& name) {
    auto* button = new QPushButton(title);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void SettingsForm::showChecked(QCheckBox* box, bool on) {
    QSignalBlocker blocker(box);
    box->setChecked(on);
}

QString SettingsForm::text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QLabel* SettingsForm::addCaption(QVBoxLayout* section, const QString& text, const QString& name) {
    QLabel* caption = rowLabel(text);
    caption->setObjectName(name.isEmpty() ? QStringLiteral("caption") : name);
    caption->setFont(ViewStyle::font(ViewStyle::TextStyle::callout));
    // The placeholder ink follows the palette when the appearance changes.
    caption->setForegroundRole(QPalette::PlaceholderText);
    section->addWidget(caption);
    return caption;
}

}  // namespace tesselwick
