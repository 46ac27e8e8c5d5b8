/*
 * Keeps no open flag of its own: whether the content is hidden is the state, and setExpanded
 * brings the arrow, the content and the spoken description in line with it.
 */
#include "Disclosure.h"

#include "Bind.h"
#include "Theme.h"

#include <QToolButton>
#include <QVBoxLayout>

Disclosure::Disclosure(QWidget* content, QWidget* parent)
    : QWidget(parent), header_(new QToolButton(this)), content_(content) {
    header_->setObjectName(QStringLiteral("disclosure"));
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setArrowType(Qt::RightArrow);
    header_->setAutoRaise(true);
    header_->setFont(Theme::font(Theme::Text::body));
    header_->setFocusPolicy(Qt::StrongFocus);

    auto* column = Theme::column(this, 6);
    column->addWidget(header_, 0, Qt::AlignLeft);
    column->addWidget(content_, 1);
    content_->hide();

    connect(header_, &QToolButton::clicked, this, [this] {
        const bool on = !isExpanded();
        // Applied before the signal, so a receiver that asks isExpanded gets the new state.
        setExpanded(on);
        Q_EMIT toggled(on);
    });
}

void Disclosure::setTitle(const QString& title) {
    Bind::text(header_, title);
}

void Disclosure::setExpanded(bool expanded) {
    header_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    Bind::visible(content_, expanded);
    header_->setAccessibleDescription(expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
}

bool Disclosure::isExpanded() const {
    // isHidden rather than isVisible: an expanded group on a page not yet shown still counts as
    // expanded.
    return !content_->isHidden();
}
