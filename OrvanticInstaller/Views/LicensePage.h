#pragma once

#include "PageView.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTextDocumentFragment>

class QCheckBox;
class QTextBrowser;

// The product's licence in the wizard's language, and the checkbox that accepts it.
class LicensePage : public PageView {
    Q_OBJECT

public:
    explicit LicensePage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;

    // One half of the licence as styled text: the pieces InlineMarkdown::read gives (the whole half as plain text
    // when it is malformed), each in its format, links underlined in the link colour; one block per line.
    static QTextDocumentFragment markdown(const QString& half,
                                          const QColor& link = QGuiApplication::palette().color(QPalette::Link));

private:
    QTextBrowser* text_;
    QCheckBox* accept_;
    // The half on screen: a sync that finds it unchanged leaves the view (its scroll position and selection) alone.
    QString shownHalf_;
};
