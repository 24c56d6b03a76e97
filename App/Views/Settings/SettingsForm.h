#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <string_view>

namespace tesselwick {

// A settings pane's form: 20 px around, rounded sections (with or without a
// header), rows of a wrapping label and its control, and captions under them.
// Texts are plain; every control is named after its setting or role.
class SettingsForm : public QWidget {
public:
    static constexpr int kPadding = 20;

    explicit SettingsForm(QWidget* parent = nullptr);

    // A new rounded section; its rows go into the returned layout.
    QVBoxLayout* addSection(const QString& header = {});
    // The same; `box` gets the section with its header, to show or hide both.
    QVBoxLayout* addSection(const QString& header, QWidget** box);
    // A wrapping label with a trailing checkbox named by it.
    static QCheckBox* addToggle(QVBoxLayout* section, const QString& text, const QString& name);
    static QComboBox* addPicker(QVBoxLayout* section, const QString& text, const QString& name);
    // Exclusive buttons in a row; the group's ids are the options' indexes.
    static QButtonGroup* addSegmented(QVBoxLayout* section, const QString& text, const QStringList& options,
                                      const QString& name);
    // Smaller, secondary text under a control.
    static QLabel* addCaption(QVBoxLayout* section, const QString& text, const QString& name = {});

    // Shows a value from the settings without it counting as the user's click.
    static void showChecked(QCheckBox* box, bool on);
    static QString text(std::string_view utf8);
    // A push button that Return in a field never presses.
    static QPushButton* addButton(const QString& title, const QString& name);

private:
    QVBoxLayout* layout_;
};

}  // namespace tesselwick
