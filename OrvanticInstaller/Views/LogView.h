#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

// The run's log: a scrolling, selectable, monospaced view of lines inside a rounded outline, following the end.
//
// An append-only text view, not a widget per line: new lines at the end are appended, anything else rebuilds it.
// Whenever the number of lines grows it scrolls to the last line; the user may scroll up in between.
class LogView : public QWidget {
    Q_OBJECT

public:
    explicit LogView(QWidget* parent = nullptr);

    // lines: what to show. total: how many lines were ever appended to that list (lines holds the newest of them),
    // so a view that has seen earlier ones appends only the new; -1 when the caller does not count.
    void setLines(const QStringList& lines, qint64 total = -1);

    int lineCount() const;
    QString text() const;
    QPlainTextEdit* textView() const { return text_; }
    // Lines kept at most (older ones drop off the top).
    void setMaximumLines(int lines);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scrollToEnd();

    QPlainTextEdit* text_;
    QStringList shown_;
    qint64 shownTotal_ = 0;
    // The view sits at the last line (it stays there when its size or content changes, until the user scrolls up).
    bool atEnd_ = true;
};
