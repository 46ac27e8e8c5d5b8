#pragma once

#include "Theme.h"

#include <QWidget>

class QLabel;
class StepMarker;

// One row of the wizard's sidebar: a 20 × 20 marker and the page's title.
class StepRow : public QWidget {
    Q_OBJECT

public:
    // A checkmark for a page done, the number for the current page (its title in bold) and for the pages to come
    // (their title dimmed), the red cross for the step of a failed run.
    using Marker = Theme::Marker;

    explicit StepRow(int number, QWidget* parent = nullptr);

    void set(Marker marker, const QString& title);
    Marker marker() const;

private:
    StepMarker* marker_;
    QLabel* title_;
};
