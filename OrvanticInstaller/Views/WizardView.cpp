/*
 * Assembles the wizard's window from a sidebar of steps, a stack of pages under one shared title,
 * and a row of buttons. Control runs in a circle: a button calls the model, the model signals a
 * change, and sync() rewrites the title, steps, buttons and current page from the model's answers.
 * The window itself remembers little more than which page and which list of steps it last showed.
 * build() has to run before the first sync(), which writes to the widgets made there. Palette
 * changes take a path of their own, through changeEvent() to adoptPalette().
 */
#include "WizardView.h"

#include "Accessibility.h"
#include "AdminPage.h"
#include "Bind.h"
#include "ChecksPage.h"
#include "FinishPage.h"
#include "FolderPage.h"
#include "LicensePage.h"
#include "MaintenancePage.h"
#include "ProgressPage.h"
#include "SettingsPage.h"
#include "StepRow.h"
#include "SummaryPage.h"
#include "Symbols.h"
#include "Theme.h"
#include "WelcomePage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaEnum>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Page = WizardModel::Page;
using Marker = StepRow::Marker;

// A one-pixel separator line in the secondary colour.
class Divider : public QWidget {
public:
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr) : QWidget(parent) {
        if (orientation == Qt::Vertical)
            setFixedWidth(1);
        else
            setFixedHeight(1);
    }

protected:
    // The colour is worked out at painting time, so the line follows a change of palette without
    // further code.
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Theme::withOpacity(Theme::dimmed(palette()), 0.35));
    }
};

// The sidebar's background: the secondary colour at opacity 0.06 over the window.
class Sidebar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Theme::surface(Theme::Surface::sidebar, palette()));
    }
};

// Claims Return and Enter for the control it watches, before the window's shortcut sees them.
class ReturnKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Qt sends ShortcutOverride to the focused control before it looks for a shortcut.
        // Accepting it makes the key arrive as an ordinary key press; other keys and events pass
        // through.
        if (event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                return true;
            }
        }
        return false;
    }
};

} // namespace

// For controls that need Return themselves; without the filter the key would press the forward
// button. The filter is the control's child and goes away with it.
void WizardView::keepReturn(QWidget* control) {
    control->installEventFilter(new ReturnKeeper(control));
}

// The palette is set before build() so that the widgets are created under the adapted colours. The
// signal is connected once the widgets exist, and the closing sync() shows the model's present
// state, which no signal has announced. Whichever property changes, the whole window is brought up
// to date.
WizardView::WizardView(WizardModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    Accessibility::install();
    setObjectName(QStringLiteral("wizard"));
    adoptPalette();
    setFixedSize(width, height);
    build();
    connect(&model_, &WizardModel::changed, this, [this](WizardModel::Property) { sync(); });
    sync();
}

QString WizardView::titleFor(Lang lang) {
    return lang.t(QStringLiteral("Orvantic Kurulum"), QStringLiteral("Orvantic Installer"));
}

void WizardView::build() {
    auto* outer = Theme::column(this, 0);

    auto* main = new QHBoxLayout;
    main->setSpacing(0);
    main->addWidget(buildSidebar());
    main->addWidget(new Divider(Qt::Vertical));

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("pageColumn"));
    auto* columnLayout = Theme::column(column, Theme::Space::group, Theme::Space::margin);
    title_ = Theme::label(Theme::Text::title2);
    title_->setFont(Theme::font(Theme::Text::title2, QFont::DemiBold));
    title_->setObjectName(QStringLiteral("pageTitle"));
    columnLayout->addWidget(title_);
    stack_ = new QStackedWidget;
    columnLayout->addWidget(stack_, 1);
    main->addWidget(column, 1);
    outer->addLayout(main, 1);

    // The pages are created up front and kept, so going back returns to the same widgets. A page
    // the model can report needs an entry here, because showPage() uses the view it looks up
    // without a null check.
    const QList<std::pair<Page, PageView*>> pages = {
        {Page::welcome, new WelcomePage(model_)},   {Page::maintenance, new MaintenancePage(model_)},
        {Page::license, new LicensePage(model_)},   {Page::checks, new ChecksPage(model_)},
        {Page::folder, new FolderPage(model_)},     {Page::settings, new SettingsPage(model_)},
        {Page::admin, new AdminPage(model_)},       {Page::summary, new SummaryPage(model_)},
        {Page::progress, new ProgressPage(model_)}, {Page::finish, new FinishPage(model_)}};
    for (const auto& [page, view] : pages) {
        // The object name comes from the enum's key: Page::welcome gives "welcomePage". Renaming
        // an enum value therefore renames the widget.
        view->setObjectName(QString::fromLatin1(QMetaEnum::fromType<Page>().valueToKey(int(page))) +
                            QStringLiteral("Page"));
        pages_.insert(page, view);
        stack_->addWidget(view);
    }

    outer->addWidget(new Divider(Qt::Horizontal));
    auto* buttons = new QHBoxLayout;
    // The page column's margin at the sides, so content and buttons end at the same place.
    buttons->setContentsMargins(Theme::Space::margin, Theme::Space::group, Theme::Space::margin, Theme::Space::group);
    // Its own spacing: a nested layout would otherwise take the outer column's 0 and the buttons would touch.
    buttons->setSpacing(Theme::Space::related);
    copyLog_ = new QPushButton;
    copyLog_->setObjectName(QStringLiteral("copyLog"));
    back_ = new QPushButton;
    back_->setObjectName(QStringLiteral("back"));
    tryAgain_ = new QPushButton;
    tryAgain_->setObjectName(QStringLiteral("tryAgain"));
    forward_ = new QPushButton;
    forward_->setObjectName(QStringLiteral("forward"));
    // In a plain QWidget, unlike a QDialog, this flag does not make Return press the button. It
    // marks the button as default for the style, and the shortcuts below do the pressing.
    forward_->setDefault(true);
    buttons->addWidget(copyLog_);
    // The stretch keeps the log button at the left and pushes the others to the right.
    buttons->addStretch(1);
    buttons->addWidget(back_);
    buttons->addWidget(tryAgain_);
    buttons->addWidget(forward_);
    outer->addLayout(buttons);

    connect(copyLog_, &QPushButton::clicked, &model_, &WizardModel::copyLog);
    connect(back_, &QPushButton::clicked, &model_, &WizardModel::back);
    connect(tryAgain_, &QPushButton::clicked, &model_, &WizardModel::tryAgain);
    connect(forward_, &QPushButton::clicked, &model_, &WizardModel::next);

    // Return and Enter press the forward button, as the default button of the window (never while it is disabled).
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (forward_->isEnabled() && forward_->isVisible())
                forward_->click();
        });
    }
}

QWidget* WizardView::buildSidebar() {
    auto* sidebar = new Sidebar;
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    auto* layout = Theme::column(sidebar, Theme::Space::related, Theme::Space::margin);

    auto* brand = new QHBoxLayout;
    brand->setSpacing(Theme::Space::related);
    auto* flame = new QLabel;
    // The symbol is as high as a line of title text, and the device pixel ratio keeps it sharp on
    // dense screens.
    const int flameSize = QFontMetrics(Theme::font(Theme::Text::title2)).height();
    flame->setPixmap(Symbols::pixmap(QStringLiteral("flame.fill"), flameSize, Theme::accent(), devicePixelRatioF()));
    flame->setFixedSize(flameSize, flameSize);
    brand->addWidget(flame);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    QLabel* product = Theme::label(Theme::Text::headline);
    product->setText(QStringLiteral("Orvantic"));
    version_ = Theme::label(Theme::Text::caption, Theme::Tone::secondary);
    version_->setObjectName(QStringLiteral("version"));
    // An empty version still takes its line.
    version_->setMinimumHeight(QFontMetrics(version_->font()).height());
    names->addWidget(product);
    names->addWidget(version_);
    brand->addLayout(names, 1);
    layout->addLayout(brand);
    // 12 below the brand, on top of the column's spacing (a spacer takes none of its own).
    layout->addSpacing(Theme::Space::group);

    // The step rows have a layout of their own, so syncSidebar() can replace them without
    // disturbing the brand above or the stretch below.
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(Theme::Space::related);
    layout->addLayout(rowsLayout_);
    layout->addStretch(1);
    return sidebar;
}

// Gives null for a page that is not in pages_.
PageView* WizardView::currentPageView() const {
    return pages_.value(model_.page());
}

// showPage() comes last, so that the title, steps and buttons already match the new page when its
// appeared() runs.
void WizardView::sync() {
    setWindowTitle(titleFor(model_.lang()));
    Bind::text(version_, model_.version());
    Bind::text(title_, model_.title(model_.page()));
    syncSidebar();
    syncButtons();
    showPage();
}

void WizardView::syncSidebar() {
    const QList<Page> flow = model_.pages();
    if (flow != rowPages_) {
        // The rows are identified by position: another flow rebuilds the list.
        qDeleteAll(rows_);
        // qDeleteAll() deletes the rows, which also takes them out of the layout, but leaves their
        // pointers in the list.
        rows_.clear();
        for (int i = 0; i < flow.size(); ++i) {
            auto* row = new StepRow(i + 1);
            rowsLayout_->addWidget(row);
            rows_.append(row);
        }
        rowPages_ = flow;
    }
    const int index = model_.index();
    // After a failed run the run's step is marked failed, not done; the finish entry stays the current one.
    const bool failed = model_.page() == Page::finish && model_.outcome() && !model_.outcome()->isSuccess();
    // rows_ and flow have the same length here, since a differing flow was rebuilt above. With
    // index 3, rows 0 to 2 are done, row 3 is current and the rest are to come.
    for (int i = 0; i < rows_.size(); ++i) {
        Marker marker = i < index ? Marker::done : i == index ? Marker::current : Marker::toCome;
        if (failed && flow.at(i) == Page::progress)
            marker = Marker::failed;
        // The cast holds because rows_ is filled with StepRow objects alone.
        static_cast<StepRow*>(rows_.at(i))->set(marker, model_.title(flow.at(i)));
    }
}

void WizardView::syncButtons() {
    const Lang lang = model_.lang();
    const bool failed = model_.outcome() && !model_.outcome()->isSuccess();
    Bind::text(copyLog_, lang.t(QStringLiteral("Günlüğü kopyala"), QStringLiteral("Copy log")));
    // An outcome can be a failure while another page is showing, so the page is checked as well.
    Bind::visible(copyLog_, model_.page() == Page::finish && failed);
    Bind::text(back_, lang.t(QStringLiteral("Geri"), QStringLiteral("Back")));
    Bind::visible(back_, model_.canGoBack());
    Bind::text(tryAgain_, lang.t(QStringLiteral("Yeniden dene"), QStringLiteral("Try again")));
    Bind::visible(tryAgain_, model_.canTryAgain());
    // While a report is being sent the button keeps its place but cannot be pressed.
    Bind::enabled(tryAgain_, !model_.reportSending());
    Bind::text(forward_, model_.nextLabel());
    Bind::enabled(forward_, model_.canGoNext());
}

// Only the current page is synced; the others may hold old texts until they are shown. Syncing
// before the switch means that a page does not appear with outdated content.
void WizardView::showPage() {
    PageView* view = currentPageView();
    view->sync();
    if (shownPage_ == model_.page())
        return;
    // Stored before appeared(): should that call change the model and bring sync() back in here,
    // the page is not announced a second time.
    shownPage_ = model_.page();
    stack_->setCurrentWidget(view);
    view->appeared();
}

void WizardView::adoptPalette() {
    // The palette's own secondary and link colours may be too faint for the wizard's surfaces: the window takes
    // ones that read, and takes them again whenever the system's palette changes (light and dark appearance).
    const QPalette wanted = Theme::adapted(QApplication::palette(this));
    // setPalette() itself causes a PaletteChange, which leads back here. Comparing first ends that
    // circle, as the second pass finds the colours equal. The wanted colours start from the
    // application's palette, so the adaptation is not applied on top of its own result.
    const QPalette& mine = palette();
    for (const QPalette::ColorRole role : {QPalette::PlaceholderText, QPalette::Link})
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            if (mine.color(group, role) != wanted.color(group, role)) {
                // One difference is enough to copy both roles for both groups in a single
                // setPalette(). The disabled group keeps its colours.
                QPalette p = mine;
                for (const QPalette::ColorRole r : {QPalette::PlaceholderText, QPalette::Link})
                    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
                        p.setColor(g, r, wanted.color(g, r));
                setPalette(p);
                return;
            }
}

// Handles a change of this window's own palette as well as one of the application's.
void WizardView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        adoptPalette();
}

void WizardView::closeEvent(QCloseEvent* event) {
    // A running install is never left behind silently: the model asks whether to stop it, and quits once it ended.
    if (model_.requestClose())
        event->accept();
    else
        event->ignore();
}
