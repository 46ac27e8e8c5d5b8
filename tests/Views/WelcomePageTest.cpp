// The welcome page: its texts in both languages, the language picker, the gaps of its column.
#include "ViewTestSupport.h"
#include "Views/LangPicker.h"
#include "Views/SymbolLabel.h"
#include "Views/Theme.h"

#include <QComboBox>

using namespace ViewTest;

// Opens the wizard in Turkish for each test and checks the welcome page in a shown, laid-out
// window. One test steps the picker from Turkish to English and compares every visible label in
// order, then the row symbols; the other measures the pixels between named widgets against the
// theme's spacing values. Both depend on the set-up having shown and settled the window, because
// hidden labels are skipped and positions are final only after layout.
class WelcomePageTest : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        open(ModelTest::makePayload(path(QStringLiteral("payload")), "exit 0\n"), Lang::tr);
    }
};

TEST_F(WelcomePageTest, TextsFollowThePicker) {
    const struct {
        Lang lang;
        QStringList texts;
    } cases[] = {
        {Lang::tr,
         {QStringLiteral("Bu sihirbaz Orvantic 1.4.2 sürümünü bu Mac'e Docker Desktop üzerinde kurar."),
          QStringLiteral("Orvantic Docker Desktop üzerinde çalışır. Sonraki sayfa bu Mac'i kontrol eder; Docker "
                         "eksikse onayınızla kurar ya da başlatır."),
          QStringLiteral("İnternet bağlantısı: Orvantic görüntüsü Docker Hub'dan indirilir."),
          QStringLiteral("Yaklaşık 5 dakika."), QStringLiteral("Dil"),
          QStringLiteral("Sihirbazın dili. Orvantic arayüzünün dili Ayarlar'da.")}},
        {Lang::en,
         {QStringLiteral("This wizard installs Orvantic 1.4.2 on this Mac, on Docker Desktop."),
          QStringLiteral("Orvantic runs on Docker Desktop. The next page checks this Mac; if Docker is missing it "
                         "installs or starts it after you agree."),
          QStringLiteral("An internet connection: the Orvantic image is pulled from Docker Hub."),
          QStringLiteral("About 5 minutes."), QStringLiteral("Language"),
          QStringLiteral("The wizard's language. Orvantic's own language is under Settings.")}},
    };
    QComboBox* menu = page()->findChild<QComboBox*>(QStringLiteral("langMenu"));
    ASSERT_TRUE(shown(menu));
    for (const auto& c : cases) {
        // The window opens in Turkish, so the first case presses nothing; the second finds tr
        // where it wants en and sends one Down key. Reordering the cases would change which keys
        // are sent.
        if (model->lang() != c.lang)
            pickNextLanguage(menu);
        EXPECT_EQ(model->lang(), c.lang);
        // The whole lists are compared, so an extra, missing or reordered label fails too.
        EXPECT_EQ(shownTexts(page()), c.texts);
        // Entry 4 is the visible caption, "Dil" or "Language", which a screen reader must hear as
        // the menu's name.
        EXPECT_EQ(menu->accessibleName(), c.texts.at(4));
        EXPECT_EQ(view->windowTitle(), WizardView::titleFor(c.lang));
    }
    QStringList symbols;
    for (const SymbolLabel* need : page()->findChildren<SymbolLabel*>())
        symbols << need->symbol();
    EXPECT_EQ(symbols,
              (QStringList{QStringLiteral("shippingbox"), QStringLiteral("network"), QStringLiteral("clock")}));
}

TEST_F(WelcomePageTest, ColumnGaps) {
    const auto gap = [this](const char* above, const char* below) {
        const QWidget* a = page()->findChild<QWidget*>(QString::fromLatin1(above));
        const QWidget* b = page()->findChild<QWidget*>(QString::fromLatin1(below));
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a widget at y 0
        // and 20 high has bottom 19, so one starting at 30 is 30 - 19 - 1 = 10 away. Both widgets
        // need the same parent for their positions to compare.
        return b->geometry().top() - a->geometry().bottom() - 1;
    };
    // The parts of the page a group's spacing apart; the language picker stands apart from the list by a margin.
    EXPECT_EQ(gap("intro", "needs"), Theme::Space::group);
    EXPECT_EQ(gap("needs", "langPicker"), Theme::Space::margin);
    EXPECT_EQ(gap("langPicker", "langHint"), Theme::Space::group);
    const QWidget* needs = page()->findChild<QWidget*>(QStringLiteral("needs"));
    const QList<SymbolLabel*> rows = needs->findChildren<SymbolLabel*>();
    // Stops the test here if the count differs, before rows are read by index.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1]->geometry().top() - rows[0]->geometry().bottom() - 1, Theme::Space::related);
}
