#pragma once

#include "Report/ReportContents.h"

#include <QWidget>

#include <optional>

class Disclosure;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Spinner;
class WizardModel;

// A rounded box on the text background that shows a text in a given font, selectable, wrapped to its width, and
// scrolls vertically; its height follows the text between a least and a most.
class TextPane : public QWidget {
    Q_OBJECT

public:
    TextPane(const QFont& font, int minimumHeight, int maximumHeight, QWidget* parent = nullptr);

    void setText(const QString& text);
    QPlainTextEdit* textView() const { return edit_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPlainTextEdit* edit_;
    QString text_;
};

// The failure report on the finish page: the question, an optional e-mail address and the send button (a spinner
// while sending), how sending went, and a preview of what is sent.
//
// Its one state of its own is whether the preview is open: closed when the box is made, and closed again whenever
// another report arrives.
class ReportBox : public QWidget {
    Q_OBJECT

public:
    explicit ReportBox(WizardModel& model, QWidget* parent = nullptr);

    void sync();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void syncPreview();
    QString t(const QString& trText, const QString& enText) const;

    WizardModel& model_;
    bool showPreview_ = false;
    // The report the box was last drawn for, to notice a new one.
    std::optional<Report::Fields> drawnFor_;

    QLabel* question_;
    QLineEdit* email_;
    QPushButton* send_;
    Spinner* spinner_;
    QLabel* result_;
    TextPane* json_;
    Disclosure* preview_;
};
