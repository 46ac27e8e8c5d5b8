// The real desktop seam, off-screen: the modal question, the folder panel and the clipboard.
#include "Views/QtDesktop.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs act on the dialog of type T once it is shown modally.
template <typename T> void whenShown(std::function<void(T*)> act) {
    // Both ask() and chooseFolder() block in the dialog's own event loop, so a test has to call
    // this first and let the timer fire inside that loop. The timer has no parent and outlives
    // this call; it frees itself once it has found its dialog.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        // With no modal widget yet, or one of another type, the cast gives null and the timer
        // looks again 10 ms later.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so that events handled during act cannot start it a second
            // time. Deletion is deferred because this lambda, which holds act, is still running on
            // the timer's signal.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

} // namespace

TEST(QtDesktop, QuestionShowsItsTextsAndAnswersTheButtonPressed) {
    enum class Press { first, second, escape };
    const struct {
        Press press;
        Desktop::Choice expected;
    } cases[] = {
        {Press::first, Desktop::Choice::first},
        {Press::second, Desktop::Choice::second},
        {Press::escape, Desktop::Choice::second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press == Press::first    ? "the first button"
                     : c.press == Press::second ? "the second button"
                                                : "Escape");
        QtDesktop desktop;
        QString text, informative, defaultButton;
        QStringList buttons;
        // The captured locals are filled while ask() below is blocked and are read only after it
        // has returned.
        whenShown<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            informative = box->informativeText();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            // A box without a default button gives an empty string, which fails the comparison
            // below instead of dereferencing null.
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            QAbstractButton* yes = nullptr;
            QAbstractButton* no = nullptr;
            // Sorted by label, not by position: whatever is not "Yes, install" lands in no, and a
            // missing button leaves its pointer null.
            for (QAbstractButton* b : box->buttons())
                (b->text() == QLatin1String("Yes, install") ? yes : no) = b;
            if (c.press == Press::escape) {
                // Closes the box with no button clicked, which ask() must still answer with
                // Choice::second.
                box->reject();
                return;
            }
            QAbstractButton* const pressed = c.press == Press::first ? yes : no;
            if (!pressed) {
                // Closed all the same: ask() would otherwise wait for an answer that never comes.
                box->reject();
                // Leaves only this lambda; ask() then returns and the expectations after it still
                // run.
                FAIL() << "the box has no button to press";
            }
            pressed->click();
        });
        const Desktop::Choice answer = desktop.ask(
            Desktop::Style::informational, QStringLiteral("Docker is not installed."),
            QStringLiteral("Terminal runs brew.\n\nNote."), QStringLiteral("Yes, install"), QStringLiteral("Cancel"));
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(text, QStringLiteral("Docker is not installed."));
        EXPECT_EQ(informative, QStringLiteral("Terminal runs brew.\n\nNote."));
        // The order of buttons in a box depends on the platform's style, so the labels are
        // compared sorted.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Yes, install")}));
        EXPECT_EQ(defaultButton, QStringLiteral("Yes, install"));
    }
}

TEST(QtDesktop, FolderPanelPicksFoldersOrNothing) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("target")));
    const QString target = QDir(root.path()).filePath(QStringLiteral("target"));
    // Cancelling must give nullopt, not an empty path.
    const struct {
        bool accept;
        std::optional<QString> expected;
    } cases[] = {
        {true, target},
        {false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accept ? "accepted" : "cancelled");
        QtDesktop desktop;
        QString directory, confirm;
        bool foldersOnly = false;
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            // Read before anything is selected, so this is the folder the panel opened in.
            directory = dialog->directory().absolutePath();
            confirm = dialog->labelText(QFileDialog::Accept);
            // ReadOnly would keep the user from creating a new folder in the panel.
            foldersOnly = dialog->fileMode() == QFileDialog::Directory && !dialog->testOption(QFileDialog::ReadOnly);
            if (c.accept) {
                // The file name field takes a selection only while it has no focus (it would overwrite what a user
                // types), and the window may have given it the focus by now.
                if (QWidget* focused = QApplication::focusWidget())
                    focused->clearFocus();
                dialog->selectFile(target);
                // accept() is protected in QFileDialog but public in QDialog; the virtual call
                // through the base still reaches the file dialog's version.
                static_cast<QDialog*>(dialog)->accept(); // as the confirm button does
            } else {
                dialog->reject();
            }
        });
        const std::optional<QString> chosen = desktop.chooseFolder(root.path(), QStringLiteral("Seç"));
        EXPECT_EQ(chosen, c.expected);
        EXPECT_EQ(directory, root.path());
        EXPECT_EQ(confirm, QStringLiteral("Seç"));
        EXPECT_TRUE(foldersOnly);
    }
}

TEST(QtDesktop, CopiedTextLandsOnTheClipboard) {
    QtDesktop desktop;
    // The second text has a non-ASCII letter and a line break, and must replace the first on the
    // clipboard.
    for (const QString& text : {QStringLiteral("Open http://localhost:8470"), QStringLiteral("satır 1\nsatır 2")}) {
        SCOPED_TRACE(text.toStdString());
        desktop.copyText(text);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    }
}
