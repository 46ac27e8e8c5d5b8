/*
 * Stands in for the desktop so that code which needs a user runs without one: nothing is shown,
 * opened or started, and each call returns at once. A test fills the answer queues and sets the
 * result flags beforehand, then reads the recorded lists. Questions and folder panels use separate
 * queues and lists, so the order between the two kinds is not kept. There is no lock, so calls and
 * the test's reads belong on one thread.
 */
#pragma once

#include "Model/Desktop.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <optional>
#include <utility>

// A desktop for tests: answers questions and folder panels from a script and records everything asked of it.
class FakeDesktop : public Desktop {
public:
    struct Question {
        Style style = Style::informational;
        QString message;
        QString informativeText;
        QString firstButton;
        QString secondButton;
    };
    struct FolderRequest {
        QString startFolder;
        QString confirmTitle;
    };

    // Answers, in order; when they run out: questions get the second button, folder panels are cancelled.
    std::deque<Choice> answers;
    // An empty optional in the queue cancels one panel and lets a later one succeed.
    std::deque<std::optional<QString>> folders;
    // What runCommandFile/openUrl report back.
    bool commandFileRuns = true;
    bool urlOpens = true;

    QList<Question> questions;
    QList<FolderRequest> folderRequests;
    QStringList copied;
    QList<QUrl> openedUrls;
    QStringList revealed;
    QStringList commandFiles;
    int quits = 0;

    Choice ask(Style style, const QString& message, const QString& informativeText, const QString& firstButton,
               const QString& secondButton) override {
        // Recorded before the queue is looked at, so a question without a scripted answer shows up
        // too.
        questions.append({style, message, informativeText, firstButton, secondButton});
        if (answers.empty())
            return Choice::second;
        const Choice c = answers.front();
        answers.pop_front();
        return c;
    }

    std::optional<QString> chooseFolder(const QString& startFolder, const QString& confirmTitle) override {
        folderRequests.append({startFolder, confirmTitle});
        if (folders.empty())
            return std::nullopt;
        std::optional<QString> f = std::exchange(folders.front(), std::nullopt);
        folders.pop_front();
        return f;
    }

    void copyText(const QString& text) override { copied.append(text); }
    bool openUrl(const QUrl& url) override {
        openedUrls.append(url);
        return urlOpens;
    }
    bool revealFile(const QString& path) override {
        revealed.append(path);
        return true;
    }
    bool runCommandFile(const QString& path) override {
        commandFiles.append(path);
        return commandFileRuns;
    }
    // Only counts, so the test goes on running and can tell one call from several.
    void quit() override { ++quits; }
};
