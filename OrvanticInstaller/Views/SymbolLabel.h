#pragma once

#include "Theme.h"

#include <QWidget>

class QLabel;

// A label made of a symbol image and a text beside it, in one text style and tone (the symbol takes the text's
// colour and size).
class SymbolLabel : public QWidget {
    Q_OBJECT

public:
    SymbolLabel(const QString& symbol, Theme::Text text, Theme::Tone tone = Theme::Tone::primary,
                QWidget* parent = nullptr);

    void setText(const QString& text);
    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    // Long texts wrap under themselves, the symbol staying at the first line.
    void setWordWrap(bool wrap);

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawSymbol();

    QString symbol_;
    Theme::Tone tone_;
    QLabel* icon_;
    QLabel* text_;
};
