#pragma once

#include "PageView.h"

class CheckRow;
class QLabel;
class QPushButton;
struct DockerInfo;

// Whether this Mac can take the product: macOS, the processor, Docker Desktop, Docker's resources and the free disk
// space, and the buttons that get Docker Desktop into shape (install it, open its download page, start it, retry).
class ChecksPage : public PageView {
    Q_OBJECT

public:
    explicit ChecksPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;
    // Runs the checks unless Docker is already known and everything passed.
    void appeared() override;

private:
    void syncMacOS();
    void syncDockerRow();
    void syncResources(const DockerInfo& info);
    void syncDisk(double freeGB);
    void syncButtons();

    CheckRow* macOS_;
    CheckRow* processor_;
    CheckRow* dockerRow_;
    CheckRow* resources_;
    CheckRow* disk_;
    QWidget* busyLine_;
    QLabel* busyText_;
    QWidget* buttons_;
    QPushButton* install_;
    QPushButton* downloadPage_;
    QPushButton* start_;
    QPushButton* retry_;
};
