#pragma once

// Shared pieces of the view tests: a wizard window on a model, and ways to find what it shows the way a user (or
// a screen reader) does: by visible text and by accessible name. Widgets a user cannot name are found by their
// object names (findChild), like the ones WizardWindow reads.

#include "../App/ModelTestSupport.h"
#include "Installation/ExistingInstall.h"
#include "Report/ReportContents.h"
#include "Views/Disclosure.h"
#include "Views/Field.h"
#include "Views/PageView.h"
#include "Views/WizardView.h"
#include "WizardWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace ViewTest {

// Lets posted work, layouts and repaints happen.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Shown to the user: the widget and every parent up to the window are visible.
inline bool shown(const QWidget* w) {
    return w && w->isVisible();
}

// The widgets of type W under root whose accessible name (or, for buttons and labels, text) is name.
template <typename W = QWidget> QList<W*> named(QWidget* root, const QString& name) {
    QList<W*> found;
    for (W* w : root->findChildren<W*>()) {
        QString text = w->accessibleName();
        if (text.isEmpty()) {
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                text = b->text();
            else if (auto* l = qobject_cast<QLabel*>(w))
                text = l->text();
        }
        if (text == name)
            found << w;
    }
    return found;
}

// The one shown widget of type W under root named name, or null.
template <typename W = QWidget> W* shownNamed(QWidget* root, const QString& name) {
    for (W* w : named<W>(root, name))
        if (shown(w))
            return w;
    return nullptr;
}

// The texts of every shown label under root, in creation order.
inline QStringList shownTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (shown(l) && !l->text().isEmpty())
            texts << l->text();
    return texts;
}

// The texts of every shown button under root.
inline QStringList shownButtons(QWidget* root) {
    QStringList texts;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (shown(b) && !b->text().isEmpty())
            texts << b->text();
    return texts;
}

// Replaces the field's text the way a user does: select all, then type (or delete, for no text).
inline void retype(QLineEdit* field, const QString& text) {
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

// A form row's own lines: its "label", its "help" line and its "problem" line.
inline QLabel* fieldLine(const Field* field, const char* name) {
    return field->findChild<QLabel*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// What a form row holds beside its label: its one child widget that is none of its own lines.
inline QWidget* fieldContent(const Field* field) {
    for (QWidget* child : field->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!QStringList({QStringLiteral("label"), QStringLiteral("help"), QStringLiteral("problem")})
                 .contains(child->objectName()))
            return child;
    return nullptr;
}

// The problem a field shows under it, or nothing when none is shown.
inline std::optional<QString> shownProblem(const Field* field) {
    const QLabel* problem = fieldLine(field, "problem");
    return shown(problem) ? std::optional<QString>(problem->text()) : std::nullopt;
}

// The header of a disclosure group: the button that opens and closes it.
inline QToolButton* header(const Disclosure* group) {
    return group->findChild<QToolButton*>(QStringLiteral("disclosure"), Qt::FindDirectChildrenOnly);
}

// The user picks the language after the current one in the language menu, with the keyboard.
inline void pickNextLanguage(QWidget* menu) {
    menu->setFocus();
    QTest::keyClick(menu, Qt::Key_Down);
    settle();
}

// A model with a real wizard window around it, shown off-screen.
class Window : public ModelTest::Fixture {
protected:
    void open(std::optional<QString> payload, Lang lang = Lang::en) {
        model = makeModel(std::move(payload), lang);
        view = std::make_unique<WizardView>(*model);
        view->show();
        settle();
    }
    void TearDown() override {
        view.reset();
        model.reset();
        ModelTest::Fixture::TearDown();
    }
    // A window on a payload whose scripts do nothing.
    void openPlain(Lang lang = Lang::en) { open(ModelTest::makePayload(path("payload"), "exit 0\n"), lang); }
    // Such a window showing page p; its page view as P, or null when the page is another type.
    template <typename P> P* openOn(WizardModel::Page p, Lang lang = Lang::en) {
        openPlain(lang);
        model->setPage(p);
        settle();
        return qobject_cast<P*>(page());
    }
    PageView* page() const { return view->currentPageView(); }

    // Opens a fresh window (after ready, when given) and shows each state of each page in turn: look(name) runs
    // once the state has settled. The states: every page, Docker missing, a folder that holds an installation, the
    // step count, a finished install, a failure with its report preview open and then its details closed, a removal
    // and maintenance.
    void walkEveryState(Lang lang, const std::function<void(const char*)>& look,
                        const std::function<void()>& ready = {}) {
        view.reset();
        model.reset();
        openPlain(lang);
        if (ready)
            ready();
        if (::testing::Test::HasFatalFailure())
            return;
        const QString dir = path("orvantic");
        const auto show = [&](const char* name, auto&& prepare) {
            SCOPED_TRACE(name);
            prepare();
            settle();
            look(name);
        };
        show("welcome", [&] { model->setPage(WizardModel::Page::welcome); });
        show("checks without Docker", [&] {
            model->setPage(WizardModel::Page::checks);
            ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->checking(); }));
            model->setDocker(Checks::DockerState::missing());
        });
        show("licence", [&] { model->setPage(WizardModel::Page::license); });
        show("folder", [&] {
            ModelTest::writeInstallation(dir, 8470, 8471, QStringLiteral("CODE-1"));
            model->editConfig([&](InstallConfig& c) { c.dir = dir; });
            model->setPage(WizardModel::Page::folder);
            model->next(); // the folder holds an installation: the switch to maintenance is offered
            ASSERT_TRUE(ModelTest::settled(*model));
        });
        show("settings", [&] {
            model->setProblems({});
            model->editConfig([&](InstallConfig& c) {
                c.dir = path("fresh");
                c.tower = true;
            });
            model->setPage(WizardModel::Page::settings);
        });
        show("admin", [&] { model->setPage(WizardModel::Page::admin); });
        show("summary", [&] { model->setPage(WizardModel::Page::summary); });
        show("progress", [&] {
            model->setShowDetails(true);
            model->setLines({QStringLiteral("==> [1/2] Pulling"), QStringLiteral("pulled")});
            model->setStepTitle(QStringLiteral("Pulling"));
            model->setStepCount(LogParser::StepCount{1, 2});
            model->setPage(WizardModel::Page::progress);
        });
        show("ready", [&] {
            model->setSetupCode(QStringLiteral("ABCD-EFGH"));
            model->setInstallInfo(QStringLiteral("Open http://localhost:8470\n"));
            model->setOutcome(Engine::Outcome::success());
            model->setPage(WizardModel::Page::finish);
        });
        show("failure", [&] {
            Report::Fields report;
            report.code = QStringLiteral("OV-1");
            model->setReport(report);
            model->setReportFile(path("report.json"));
            model->setOutcome(Engine::Outcome::failed(Failure{
                QStringLiteral("Port 8470 is in use."), QStringLiteral("Pick another."), QStringLiteral("OV-1")}));
            model->setPage(WizardModel::Page::finish);
            settle();
            // The preview of the report, open.
            for (auto* d : page()->findChildren<Disclosure*>(QStringLiteral("reportPreview")))
                d->findChild<QToolButton*>()->click();
        });
        show("failure, its details closed", [&] { model->setShowDetails(false); });
        show("removal", [&] {
            model->setOutcome(Engine::Outcome::success());
            model->editConfig([](InstallConfig& c) { c.action = Action::uninstall; });
        });
        show("maintenance", [&] {
            model->setOutcome(std::nullopt);
            model->enterMaintenance(*ExistingInstall::detect(dir));
            model->editConfig([](InstallConfig& c) { c.action = Action::uninstall; });
        });
    }

    std::unique_ptr<WizardModel> model;
    std::unique_ptr<WizardView> view;
};

} // namespace ViewTest
