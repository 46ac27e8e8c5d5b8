/*
 * Folds a content widget away under a clickable header. Whether the content is hidden is the only
 * record of the state: isExpanded() reads it, and the arrow and the accessible description are set
 * to match.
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

    auto* column = Theme::column(this, Theme::Space::related);
    column->addWidget(header_, 0, Qt::AlignLeft);
    column->addWidget(content_, 1);
    content_->hide();
    // Comes after hide(), since describe() reads the state from the content.
    describe();

    connect(header_, &QToolButton::clicked, this, [this] {
        const bool on = !isExpanded();
        // The state changes before toggled() goes out, so a receiver that calls isExpanded() gets
        // the new value.
        setExpanded(on);
        Q_EMIT toggled(on);
    });
}

QString Disclosure::stateText(bool expanded, Lang lang) {
    return expanded ? lang.t(QStringLiteral("genişletilmiş"), QStringLiteral("expanded"))
                    : lang.t(QStringLiteral("daraltılmış"), QStringLiteral("collapsed"));
}

void Disclosure::setTitle(const QString& title, Lang lang) {
    Bind::text(header_, title);
    if (lang_ != lang) {
        lang_ = lang;
        describe();
    }
}

void Disclosure::setExpanded(bool expanded) {
    header_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    Bind::visible(content_, expanded);
    describe();
}

bool Disclosure::isExpanded() const {
    // isHidden() reflects the content's own flag; isVisible() would also be false while the window
    // is not shown.
    return !content_->isHidden();
}

void Disclosure::describe() {
    const QString text = stateText(isExpanded(), lang_);
    if (header_->accessibleDescription() != text)
        header_->setAccessibleDescription(text);
}
