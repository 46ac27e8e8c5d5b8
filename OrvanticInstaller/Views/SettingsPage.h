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

    enum Row { webPort, grpcPort, runners, uiLang, demo, tower, updater, rowCount };
    Field* field(Row row) const { return fields_[row]; }
    PortField* portField() const { return port_; }
    PortField* grpcPortField() const { return grpcPort_; }
    QSpinBox* runnersStepper() const { return runners_; }
    QComboBox* uiLangMenu() const { return uiLang_; }
    QCheckBox* demoToggle() const { return demo_; }
    QCheckBox* towerToggle() const { return tower_; }
    QLabel* towerPortLabel() const { return towerPortLabel_; }
    PortField* towerPortField() const { return towerPort_; }
    QCheckBox* updaterToggle() const { return updater_; }

private:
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
