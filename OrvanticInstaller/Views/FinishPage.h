#pragma once

#include "PageView.h"

class Disclosure;
class LogView;
class QAbstractButton;
class QLabel;
class QPushButton;
class ReportBox;
class ScrollColumn;
class SymbolLabel;
class TextPane;
struct Failure;

// After the run: the ready view (the product's address, the setup code, the installation details), the removal
// view after an uninstall, or the failure view (message, fix, code, help, the report box and the log); below it, a
// line when the run's log could not be written to the end.
class FinishPage : public PageView {
    Q_OBJECT

public:
    explicit FinishPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;
    void appeared() override;

private:
    QWidget* buildReady();
    QWidget* buildRemoval();
    QWidget* buildFailure();
    void syncReady();
    void syncRemoval();
    void syncFailure(const Failure& failure);

    // Ready view.
    QWidget* ready_ = nullptr;
    SymbolLabel* readyTitle_ = nullptr;
    QLabel* address_ = nullptr;
    QWidget* codeBox_ = nullptr;
    QLabel* codeIntro_ = nullptr;
    QLabel* code_ = nullptr;
    QPushButton* copyCode_ = nullptr;
    QWidget* infoSection_ = nullptr;
    QLabel* infoIntro_ = nullptr;
    TextPane* info_ = nullptr;
    QLabel* infoPath_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* copyInfo_ = nullptr;
    QPushButton* showInfo_ = nullptr;
    QPushButton* readyShowLog_ = nullptr;
    QLabel* footer_ = nullptr;

    // Removal view.
    QWidget* removal_ = nullptr;
    SymbolLabel* removedTitle_ = nullptr;
    QLabel* removedText_ = nullptr;
    QPushButton* removalShowLog_ = nullptr;

    // Failure view.
    QWidget* failure_ = nullptr;
    SymbolLabel* failedTitle_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* fix_ = nullptr;
    QLabel* errorCode_ = nullptr;
    QLabel* help_ = nullptr;
    QAbstractButton* mail_ = nullptr;
    QPushButton* failureShowLog_ = nullptr;
    QPushButton* showReport_ = nullptr;
    QLabel* reportPath_ = nullptr;
    ReportBox* reportBox_ = nullptr;
    Disclosure* details_ = nullptr;
    LogView* log_ = nullptr;

    QLabel* logCut_ = nullptr;
    ScrollColumn* scroll_ = nullptr;
};
