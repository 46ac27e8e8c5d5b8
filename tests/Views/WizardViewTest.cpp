// The window shell: title, sidebar markers, the button row.
#include "ViewTestSupport.h"

using namespace ViewTest;
using Page = WizardModel::Page;

class WizardViewTest : public Window {};

TEST_F(WizardViewTest, FirstPageHasNoBackButton) {
    open(ModelTest::makePayload(path("payload"), "exit 0\n"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Orvantic Installer"));
    EXPECT_FALSE(shown(view->backButton()));
    EXPECT_EQ(view->forwardButton()->text(), QStringLiteral("Continue"));
}
