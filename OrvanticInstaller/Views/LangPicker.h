#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class WizardModel;

// The wizard-language picker: "Dil"/"Language" beside a pop-up of "Türkçe" and "English", 240 wide, bound to the
// model's lang.
class LangPicker : public QWidget {
    Q_OBJECT

public:
    explicit LangPicker(WizardModel& model, QWidget* parent = nullptr);

    void sync();

    // Fills a pop-up with the two language options ("Türkçe" for tr, "English" for en), each tagged with its Lang.
    static void addOptions(QComboBox* menu);

private:
    WizardModel& model_;
    QLabel* label_;
    QComboBox* menu_;
};
