#pragma once

#include "PageView.h"

class Field;
class PortField;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// The run's settings, one form row each: the web and runner ports, the number of runners, the product's interface
// language, and the demo target, Redad (with its port while it is on) and the one-click updater.
class SettingsPage : public PageView {
    Q_OBJECT

public:
    explicit SettingsPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;

private:
    enum Row { webPort, grpcPort, runners, uiLang, demo, tower, updater, rowCount };

    PortField* port_;
    PortField* grpcPort_;
    QSpinBox* runners_;
    QComboBox* uiLang_;
    QCheckBox* demo_;
    QCheckBox* tower_;
    QLabel* towerPortLabel_;
    PortField* towerPort_;
    QCheckBox* updater_;
    Field* fields_[rowCount] = {};
};
