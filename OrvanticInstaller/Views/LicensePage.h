#pragma once

#include "PageView.h"

#include <QTextDocumentFragment>

class QCheckBox;
class QTextBrowser;

// The product's licence in the wizard's language, and the checkbox that accepts it.
class LicensePage : public PageView {
    Q_OBJECT

public:
    explicit LicensePage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;

    // One half of the licence as styled text. A line that starts with "# " is shown bold without those two
    // characters; inside a line, **strong** (or __strong__), *emphasis* (or _emphasis_), `code` and [text](address)
    // are styled; a backslash before a punctuation character shows that character as it is. Everything else is
    // shown as written: line breaks and spaces stay, block syntax (lists, "##" headings, quotes) is not interpreted,
    // and markup of any other kind is only text.
    //
    // Markers follow the usual flanking rules, so a lone "*" between spaces or an "_" inside a word is plain text.
    // A marker that does open or close but finds no partner on its line, a code span without its closing backticks,
    // or a "[text](" without a well-formed address and ")" makes the half malformed: it is then shown entirely as
    // plain text (with the headings' "**" in it), never half-styled.
    static QTextDocumentFragment markdown(const QString& half);

private:
    QTextBrowser* text_;
    QCheckBox* accept_;
    // The half on screen: a sync that finds it unchanged leaves the view (its scroll position and selection) alone.
    QString shownHalf_;
};
