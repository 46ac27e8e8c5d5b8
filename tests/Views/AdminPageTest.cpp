// The admin page: its texts in both languages, the three fields, where each one's typing goes, and the problems.
#include "Views/AdminPage.h"
#include "ViewTestSupport.h"
#include "Views/Field.h"

#include <QLineEdit>

using namespace ViewTest;
using Page = WizardModel::Page;

namespace {

// One language's expected texts. The test indexes labels and helps by AdminPage::Row without
// checking their size, so both lists need AdminPage::rowCount entries in the order of that enum.
struct Texts {
    // Becomes the last part of the test's name through the lambda below, so it must be unique
    // among the cases and made of letters, digits or underscores.
    const char* name;
    Lang lang;
    QString intro;
    QStringList labels;
    QStringList helps;
};

using TestSupport::PrintTo; // cases are listed by name

} // namespace

class AdminPageTest : public Window {
protected:
    // ASSERT_NE needs a function returning void, so the page is handed over through admin instead
    // of being returned. Call this before type() or shownProblem(), which dereference admin.
    void openAdmin(Lang lang = Lang::en) {
        admin = openOn<AdminPage>(Page::admin, lang);
        ASSERT_NE(admin, nullptr);
    }
    void type(AdminPage::Row row, const QString& text) { retype(admin->edit(row), text); }
    // The qualifier is required: inside the class the plain name finds this member, which takes a
    // Row and not a field.
    std::optional<QString> shownProblem(AdminPage::Row row) const { return ViewTest::shownProblem(admin->field(row)); }

    AdminPage* admin = nullptr;
};

// Adds the parameter to the ordinary fixture, so the TEST_P and the TEST_F cases share the same
// helpers.
class AdminPageTexts : public AdminPageTest, public testing::WithParamInterface<Texts> {};

TEST_P(AdminPageTexts, ShowTheIntroAndThreeNamedFields) {
    const Texts& x = GetParam();
    openAdmin(x.lang);
    EXPECT_EQ(admin->findChild<QLabel*>(QStringLiteral("intro"))->text(), x.intro);
    // The cast relies on the enum counting up from 0 without gaps to rowCount - 1.
    for (int row = 0; row < AdminPage::rowCount; ++row) {
        const auto r = AdminPage::Row(row);
        EXPECT_EQ(admin->field(r)->labelWidget()->text(), x.labels[row]);
        EXPECT_EQ(admin->field(r)->helpWidget()->text(), x.helps[row]);
        // Looking an edit up by its label's text must lead to that very edit, which ties the
        // visible label to the field's name.
        EXPECT_EQ(shownNamed<QLineEdit>(admin, x.labels[row]), admin->edit(r));
        EXPECT_EQ(admin->edit(r)->width(), 280);
        // A freshly opened page shows no problem, although its fields have not been filled in.
        EXPECT_FALSE(shown(admin->field(r)->problemWidget()));
    }
    EXPECT_EQ(admin->edit(AdminPage::email)->placeholderText(), QStringLiteral("admin@example.com"));
    for (const AdminPage::Row secret : {AdminPage::password, AdminPage::confirm}) {
        EXPECT_EQ(admin->edit(secret)->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(admin->edit(secret)->placeholderText().isEmpty());
    }
}

// Each entry runs the test once, for example as
// Langs/AdminPageTexts.ShowTheIntroAndThreeNamedFields/en.
INSTANTIATE_TEST_SUITE_P(
    Langs, AdminPageTexts,
    testing::Values(
        Texts{"en",
              Lang::en,
              QStringLiteral("Optional. Leave it empty and Orvantic asks you to create the admin account in the "
                             "browser on first open, with a setup code."),
              {QStringLiteral("E-mail"), QStringLiteral("Password"), QStringLiteral("Confirm password")},
              {QStringLiteral("The admin's sign-in address."),
               QStringLiteral("At least 8 characters. Never put on a command line."),
               QStringLiteral("Type the same password again.")}},
        Texts{"tr",
              Lang::tr,
              QStringLiteral("İsteğe bağlı. Boş bırakırsanız Orvantic ilk açılışta tarayıcıda kurulum koduyla "
                             "yönetici hesabını oluşturmanızı ister."),
              {QStringLiteral("E-posta"), QStringLiteral("Parola"), QStringLiteral("Parola (tekrar)")},
              {QStringLiteral("Yöneticinin giriş adresi."),
               QStringLiteral("En az 8 karakter. Komut satırına yazılmaz."),
               QStringLiteral("Aynı parolayı yeniden yazın.")}}),
    [](const testing::TestParamInfo<Texts>& info) { return std::string(info.param.name); });

TEST_F(AdminPageTest, TheConfirmationGoesToTheModelNeverIntoTheConfiguration) {
    openAdmin();
    // A copy taken before the typing. Comparing the whole configuration with it later catches a
    // confirmation that ends up in some other field, not just in adminPassword.
    InstallConfig expected = model->config();
    type(AdminPage::email, QStringLiteral("ops@example.org"));
    type(AdminPage::password, QStringLiteral("longenough"));
    // Differs from the password in its last character, so a mix-up of the two fields would show in
    // the comparisons below.
    type(AdminPage::confirm, QStringLiteral("longenougX"));
    expected.adminEmail = QStringLiteral("ops@example.org");
    expected.adminPassword = QStringLiteral("longenough");
    EXPECT_EQ(model->config(), expected);
    EXPECT_EQ(model->confirm(), QStringLiteral("longenougX"));
    // What was typed stays masked on screen.
    const QString shownConfirm = admin->edit(AdminPage::confirm)->displayText();
    // Ten characters were typed, and displayText() holds one mask character for each.
    EXPECT_EQ(shownConfirm.size(), 10);
    EXPECT_FALSE(shownConfirm.contains(QStringLiteral("long")));
}

TEST_F(AdminPageTest, ProblemsShowUnderTheirFieldsUntilFixed) {
    openAdmin();
    type(AdminPage::email, QStringLiteral("not-an-address"));
    // Five characters, below the minimum of 8. The confirmation stays empty and so differs from
    // "short", which gives all three fields a problem at once and keeps the forward button from
    // leaving the page.
    type(AdminPage::password, QStringLiteral("short"));
    QTest::mouseClick(WizardWindow::forwardButton(*view), Qt::LeftButton);
    settle();
    EXPECT_EQ(model->page(), Page::admin);
    EXPECT_EQ(shownProblem(AdminPage::email), QStringLiteral("Enter a valid e-mail address."));
    EXPECT_EQ(shownProblem(AdminPage::password), QStringLiteral("The password must be at least 8 characters."));
    EXPECT_EQ(shownProblem(AdminPage::confirm), QStringLiteral("The passwords do not match."));

    // All three fields have to be corrected before the next click: the address is valid, the
    // password has 10 characters and the confirmation equals it.
    type(AdminPage::email, QStringLiteral("admin@example.com"));
    type(AdminPage::password, QStringLiteral("longenough"));
    type(AdminPage::confirm, QStringLiteral("longenough"));
    QTest::mouseClick(WizardWindow::forwardButton(*view), Qt::LeftButton);
    settle();
    EXPECT_EQ(model->page(), Page::summary);
}
