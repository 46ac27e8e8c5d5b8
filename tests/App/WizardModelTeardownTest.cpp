// The model's end: it ends the short commands its work still runs and waits for that work, and its run's threads go
// with it; nothing of it is left running afterwards.
#include "ModelTestSupport.h"
#include "ProcessGroup.h"

using ModelTest::Fixture;

class WizardModelTeardown : public Fixture {};

// Closing the window while a check hangs neither waits the docker command out nor leaves it running: the model ends
// it and waits for its work, and when it is gone no thread of the model's (its pool's, its run's) is left.
TEST_F(WizardModelTeardown, EndsAHungDockerAndLeavesNoThread) {
    const QByteArray hang = qgetenv("FAKE_DOCKER_HANG_SECONDS");
    qputenv("FAKE_DOCKER_HANG_SECONDS", "300"); // far longer than this test waits for anything
    const int threadsBefore = TestSupport::threadCount();
    auto model = makeModel(ModelTest::makePayload(path("payload"), "echo '==> [1] Done'\n"));
    // A run to its end first: its runner's threads go with the model too.
    model->editConfig([&](InstallConfig& c) { c.dir = path("orvantic"); });
    model->setPage(WizardModel::Page::summary);
    model->next();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->page() == WizardModel::Page::finish && !model->busy(); }));
    FakeDockerCommand::instance().setHanging();
    model->runChecks();
    ASSERT_TRUE(TestSupport::waitUntil([] { return FakeDockerCommand::instance().hung(); }));
    const pid_t docker = pid_t(TestSupport::readFile(FakeDockerCommand::instance().hungFile()).trimmed().toLongLong());
    ASSERT_GT(docker, 1);
    model.reset();
    EXPECT_FALSE(ProcessGroup::running(docker)) << "the hung docker command was ended";
    EXPECT_TRUE(TestSupport::threadCountIs(threadsBefore)) << "a thread of the model outlived it";
    QFile::remove(FakeDockerCommand::instance().hungFile()); // ended before it could remove it itself
    if (hang.isNull())
        qunsetenv("FAKE_DOCKER_HANG_SECONDS");
    else
        qputenv("FAKE_DOCKER_HANG_SECONDS", hang);
}
