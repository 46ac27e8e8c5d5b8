#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

// The run's log: a scrolling, selectable, monospaced view of lines inside a rounded outline, following the end. A
// line longer than the view wraps inside its width.
//
// An append-only text view, not a widget per line: new lines at the end are appended, anything else rebuilds it.
// Whenever the number of lines grows it scrolls to the last line; the user may scroll up in between. A flood of
// lines is taken in slices of a few hundred per turn of the event loop, so the window never stalls on it: the view
// catches up within a few turns and ends up showing exactly the lines it was given.
class LogView : public QWidget {
    Q_OBJECT

public:
    explicit LogView(QWidget* parent = nullptr);

    // lines: what to show. total: how many lines were ever appended to that list (lines holds the newest of them),
    // so a view that has seen earlier ones appends only the new; -1 when the caller does not count.
    void setLines(const QStringList& lines, qint64 total = -1);

    int lineCount() const;
    // Every line given so far is shown (no slice is still waiting for its turn).
    bool caughtUp() const { return shownTotal_ == targetTotal_; }
    QPlainTextEdit* textView() const { return text_; }
    // Lines kept at most (older ones drop off the top); 5,000 unless set.
    void setMaximumLines(int lines);
    static constexpr int defaultMaximumLines = 5000;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scrollToEnd();

    void catchUp();

    QPlainTextEdit* text_;
    // What to show: lines, the last of which is line number targetTotal_ (counted from 1) of the whole log.
    QStringList target_;
    qint64 targetTotal_ = 0;
    // How far the view has got: it shows the lines of target_ up to line number shownTotal_.
    qint64 shownTotal_ = 0;
    bool catchUpPosted_ = false;
    // The view sits at the last line (it stays there when its size or content changes, until the user scrolls up).
    bool atEnd_ = true;
};
