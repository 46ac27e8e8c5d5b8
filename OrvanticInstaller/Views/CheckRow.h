#pragma once

#include "Environment/CheckRows.h"
#include "Theme.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class Spinner;

// One line of the environment checks: a status symbol (or a spinner while busy) in an 18-wide box, the title, and
// under it a detail that wraps onto as many lines as it needs.
class CheckRow : public QWidget {
    Q_OBJECT

public:
    using State = CheckRows::State;

    explicit CheckRow(QWidget* parent = nullptr);

    void set(State state, const QString& title, const QString& detail);
    void set(const CheckRows::Row& row) { set(row.state, row.title, row.detail); }
    State state() const { return state_; }

    // The symbol name drawn for a state ("" for busy, which shows the spinner).
    static QString symbolFor(State state);

    // The width of the symbol's box, and where the title and detail start: what lines up with a row's text starts
    // there too.
    static constexpr int statusBox = 18;
    static constexpr int textIndent = statusBox + Theme::Space::related;

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawSymbol();

    State state_ = State::busy;
    QStackedWidget* status_;
    QLabel* symbol_;
    Spinner* spinner_;
    QLabel* title_;
    QLabel* detail_;
};
