// How the window is laid out, page by page: every gap, inset and margin on the one spacing scale, neighbouring
// buttons a related spacing apart, content and buttons ending at the same right margin, the Docker buttons under
// their row's text, one value column for the settings, admin and summary pages, and the window's default button
// as the one filled button of every page.
#include "ViewTestSupport.h"
#include "Views/CheckRow.h"
#include "Views/Field.h"
#include "Views/SummaryPage.h"
#include "Views/Theme.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QTextEdit>

#include <algorithm>
#include <functional>

using namespace ViewTest;
using Page = WizardModel::Page;

namespace {

// A gap or a margin the window may use: none, one step of the scale, or a column's indent (a fixed width and one
// step). A frame's 1-pixel line is allowed as a margin: the outline a framed box draws around what it holds.
bool onScale(int value, bool margin) {
    const auto& scale = Theme::spacingScale;
    return value == 0 || std::find(std::begin(scale), std::end(scale), value) != std::end(scale) ||
           (margin && (value == 1 || value == Field::indent || value == CheckRow::textIndent));
}

QString describe(const QLayout* layout) {
    const QWidget* owner = layout->parentWidget();
    return QString::fromLatin1(layout->metaObject()->className()) + QStringLiteral(" in ") +
           (owner ? QString::fromLatin1(owner->metaObject()->className()) + QLatin1Char(' ') + owner->objectName()
                  : QStringLiteral("?"));
}

// Every layout under root and every fixed gap in them: its spacing, its margins, its spacers.
void checkLayouts(QLayout* layout) {
    // A stack shows one widget over its whole area: it has no gaps.
    if (qobject_cast<QStackedLayout*>(layout))
        return;
    const std::string where = describe(layout).toStdString();
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        EXPECT_TRUE(onScale(grid->horizontalSpacing(), false)) << where << " " << grid->horizontalSpacing();
        EXPECT_TRUE(onScale(grid->verticalSpacing(), false)) << where << " " << grid->verticalSpacing();
    } else if (layout->count() > 1) {
        EXPECT_TRUE(onScale(layout->spacing(), false)) << where << " spacing " << layout->spacing();
    }
    const QMargins m = layout->contentsMargins();
    for (const int side : {m.left(), m.top(), m.right(), m.bottom()})
        EXPECT_TRUE(onScale(side, true)) << where << " margin " << side;
    const bool vertical = qobject_cast<QVBoxLayout*>(layout) != nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QSpacerItem* spacer = item->spacerItem()) {
            const QSize size = spacer->sizeHint();
            const QSizePolicy policy = spacer->sizePolicy();
            const bool fixed = (vertical ? policy.verticalPolicy() : policy.horizontalPolicy()) == QSizePolicy::Fixed;
            if (fixed) {
                EXPECT_TRUE(onScale(vertical ? size.height() : size.width(), false)) << where << " spacer";
            }
        } else if (QLayout* inner = item->layout()) {
            checkLayouts(inner);
        }
    }
}

// The visible push buttons of a row, left to right: those whose vertical middle is that of the first one.
QList<QPushButton*> rowOf(QWidget* root, QPushButton* first) {
    QList<QPushButton*> row;
    const int middle = first->mapTo(root->window(), first->rect().center()).y();
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (shown(b) && b->mapTo(root->window(), b->rect().center()).y() == middle)
            row << b;
    std::sort(row.begin(), row.end(), [root](QPushButton* a, QPushButton* b) {
        return a->mapTo(root->window(), QPoint()).x() < b->mapTo(root->window(), QPoint()).x();
    });
    return row;
}

} // namespace

class LayoutTest : public Window {};

TEST_F(LayoutTest, EveryGapInsetAndMarginIsOnTheScale) {
    walkEveryState(Lang::en, [this](const char*) {
        for (QLayout* layout : view->findChildren<QLayout*>())
            if (!layout->parent() || !qobject_cast<QLayout*>(layout->parent()))
                checkLayouts(layout);
    });
}

TEST_F(LayoutTest, NeighbouringButtonsAreARelatedSpacingApartAndEndAtTheWindowsMargin) {
    for (const Lang lang : {Lang::en, Lang::tr}) {
        walkEveryState(lang, [this](const char*) {
            // Every row of buttons: neighbours 8 apart, wherever they stand.
            QSet<QPushButton*> seen;
            for (QPushButton* b : view->findChildren<QPushButton*>()) {
                if (!shown(b) || seen.contains(b))
                    continue;
                const QList<QPushButton*> row = rowOf(view.get(), b);
                for (int i = 0; i < row.size(); ++i) {
                    seen.insert(row[i]);
                    if (i == 0)
                        continue;
                    const int left = row[i]->mapTo(view.get(), QPoint()).x();
                    const int right = row[i - 1]->mapTo(view.get(), QPoint(row[i - 1]->width(), 0)).x();
                    // The copy-log button stands alone at the left of the button row.
                    if (row[i - 1]->objectName() == QLatin1String("copyLog"))
                        continue;
                    EXPECT_EQ(left - right, Theme::Space::related)
                        << row[i - 1]->text().toStdString() << " | " << row[i]->text().toStdString();
                }
            }
            // The page's content and the forward button end at the same margin from the window's edge.
            QPushButton* forward = WizardWindow::forwardButton(*view);
            EXPECT_EQ(WizardView::width - forward->mapTo(view.get(), QPoint(forward->width(), 0)).x(),
                      Theme::Space::margin);
            EXPECT_EQ(WizardView::width - page()->mapTo(view.get(), QPoint(page()->width(), 0)).x(),
                      Theme::Space::margin);
            EXPECT_EQ(page()->mapTo(view.get(), QPoint()).x(), WizardView::sidebarWidth + 1 + Theme::Space::margin);
        });
    }
}

TEST_F(LayoutTest, DockerButtonsStartUnderTheirRowsText) {
    openPlain();
    model->setPage(Page::checks);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->checking(); }));
    for (const auto& docker : {Checks::DockerState::missing(), Checks::DockerState::notRunning(QStringLiteral("x"))}) {
        model->setDocker(docker);
        settle();
        auto* row = page()->findChild<CheckRow*>(QStringLiteral("dockerRow"));
        const int text = row->findChild<QLabel*>(QStringLiteral("title"))->mapTo(page(), QPoint()).x();
        EXPECT_EQ(text, CheckRow::textIndent);
        const QStringList names = {QStringLiteral("installDocker"), QStringLiteral("startDocker")};
        int buttons = 0;
        for (const QString& name : names) {
            auto* b = page()->findChild<QPushButton*>(name);
            if (!shown(b))
                continue;
            ++buttons;
            EXPECT_EQ(b->mapTo(page(), QPoint()).x(), text) << name.toStdString();
        }
        EXPECT_EQ(buttons, 1);
    }
}

TEST_F(LayoutTest, SettingsAdminAndSummaryShareOneValueColumnInEachLanguage) {
    for (const Lang lang : {Lang::en, Lang::tr}) {
        SCOPED_TRACE(lang.rawValue().toStdString());
        view.reset();
        model.reset();
        openPlain(lang);
        QList<int> columns;
        for (const Page p : {Page::settings, Page::admin}) {
            model->setPage(p);
            settle();
            for (Field* field : page()->findChildren<Field*>())
                if (shown(field))
                    columns << fieldContent(field)->mapTo(page(), QPoint()).x();
        }
        model->setPage(Page::summary);
        settle();
        ASSERT_NE(qobject_cast<SummaryPage*>(page()), nullptr);
        for (QTextEdit* value : page()->findChildren<QTextEdit*>(QStringLiteral("summaryValue")))
            if (shown(value))
                columns << value->mapTo(page(), QPoint()).x();
        ASSERT_GE(columns.size(), 10 + 7 + 3);
        for (const int x : columns)
            EXPECT_EQ(x, Field::indent);
    }
}

TEST_F(LayoutTest, TheDefaultButtonIsTheOneFilledButtonOfEveryPage) {
    walkEveryState(Lang::en, [this](const char* state) {
        QPushButton* forward = WizardWindow::forwardButton(*view);
        int tinted = 0;
        for (QPushButton* b : view->findChildren<QPushButton*>()) {
            if (!shown(b))
                continue;
            const Theme::ButtonLook look = Theme::buttonLook(b, b->isDefault(), b->isEnabled());
            if (b == forward) {
                EXPECT_EQ(look, b->isEnabled() ? Theme::ButtonLook::filled : Theme::ButtonLook::plain) << state;
            } else {
                EXPECT_NE(look, Theme::ButtonLook::filled) << b->text().toStdString();
            }
            tinted += look == Theme::ButtonLook::tinted;
        }
        // The prominent buttons of the checks and the ready page are tinted, below the filled forward button.
        const bool prominent = QString::fromLatin1(state) == QLatin1String("checks without Docker") ||
                               QString::fromLatin1(state) == QLatin1String("ready");
        EXPECT_EQ(tinted, prominent ? 1 : 0) << state;
    });
}
