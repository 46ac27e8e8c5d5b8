// The admin page: its texts in both languages, the three fields, where each one's typing goes, and the problems.
#include "Views/AdminPage.h"

#include "ViewTestSupport.h"
#include "Views/Field.h"

#include <QLineEdit>

#include <iterator>

using namespace ViewTest;
using Page = WizardModel::Page;

namespace {

// One language's expected texts. labels and helps are read by row index, so their entries must
// follow the order of AdminPageTest::rows: index 1 is the password in both.
struct Texts {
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
    // Must run before edit(), field(), type() or shownProblem(), which all search below admin. It
    // returns void because ASSERT_NE can only be used in a function that does.
    void openAdmin(Lang lang = Lang::en) {
        admin = openOn<AdminPage>(Page::admin, lang);
        ASSERT_NE(admin, nullptr);
    }
    // The rows by the names of their entries, in page order.
    static constexpr const char* rows[] = {"email", "password", "confirm"};
    QLineEdit* edit(const char* row) const { return admin->findChild<QLineEdit*>(QString::fromLatin1(row)); }
    // The row's container is found by the entry's name plus a suffix: "email" gives "emailField",
    // while edit("email") finds the line edit itself.
    Field* field(const char* row) const {
        return admin->findChild<Field*>(QString::fromLatin1(row) + QStringLiteral("Field"));
    }
    void type(const char* row, const QString& text) { retype(edit(row), text); }
    // The ViewTest:: qualifier is needed: inside the class the plain name finds this member, which
    // hides the helper.
    std::optional<QString> shownProblem(const char* row) const { return ViewTest::shownProblem(field(row)); }

    // Null until openAdmin() has found the page.
    AdminPage* admin = nullptr;
};

class AdminPageTexts : public AdminPageTest, public testing::WithParamInterface<Texts> {};

TEST_P(AdminPageTexts, ShowTheIntroAndThreeNamedFields) {
    const Texts& x = GetParam();
    openAdmin(x.lang);
    EXPECT_EQ(admin->findChild<QLabel*>(QStringLiteral("intro"))->text(), x.intro);
    // The count is checked before the loop, so a fourth field on the page fails here although the
    // loop would never look at it.
    ASSERT_EQ(admin->findChildren<Field*>().size(), int(std::size(rows)));
    for (int row = 0; row < int(std::size(rows)); ++row) {
        const char* r = rows[row];
        SCOPED_TRACE(r);
        ASSERT_NE(field(r), nullptr);
        EXPECT_EQ(fieldLine(field(r), "label")->text(), x.labels[row]);
        EXPECT_EQ(fieldLine(field(r), "help")->text(), x.helps[row]);
        // Looking the entry up by its label's text must lead to the same widget as looking it up
        // by object name, which ties each label to its own entry.
        EXPECT_EQ(shownNamed<QLineEdit>(admin, x.labels[row]), edit(r));
        EXPECT_EQ(edit(r)->width(), 280);
        EXPECT_FALSE(shown(fieldLine(field(r), "problem")));
    }
    EXPECT_EQ(edit("email")->placeholderText(), QStringLiteral("admin@example.com"));
    for (const char* secret : {"password", "confirm"}) {
        EXPECT_EQ(edit(secret)->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(edit(secret)->placeholderText().isEmpty());
    }
}

// The last argument turns name into the case's suffix, so the Turkish case ends in "/tr". Names
// must be unique within the suite.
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
    // Copied before any typing, then changed in just the two members the page may write. Comparing
    // whole configurations also catches a change to another compared member.
    InstallConfig expected = model->config();
    type("email", QStringLiteral("ops@example.org"));
    type("password", QStringLiteral("longenough"));
    // Differs from the password in its last character only, so a confirmation written over
    // adminPassword would make the comparison fail.
    type("confirm", QStringLiteral("longenougX"));
    expected.adminEmail = QStringLiteral("ops@example.org");
    expected.adminPassword = QStringLiteral("longenough");
    EXPECT_EQ(model->config(), expected);
    EXPECT_EQ(model->confirm(), QStringLiteral("longenougX"));
    // What was typed stays masked on screen.
    const QString shownConfirm = edit("confirm")->displayText();
    // One mask character stands for each typed one, so the ten characters of "longenougX" still
    // show as ten.
    EXPECT_EQ(shownConfirm.size(), 10);
    EXPECT_FALSE(shownConfirm.contains(QStringLiteral("long")));
}

// Nothing is typed into the confirmation at first, so it is empty against "short" and counts as a
// mismatch. One press must report all three problems together.
TEST_F(AdminPageTest, ProblemsShowUnderTheirFieldsUntilFixed) {
    openAdmin();
    type("email", QStringLiteral("not-an-address"));
    type("password", QStringLiteral("short"));
    QTest::mouseClick(WizardWindow::forwardButton(*view), Qt::LeftButton);
    settle();
    EXPECT_EQ(model->page(), Page::admin);
    // shownProblem() gives an optional, and an empty one never equals a string, so a problem that
    // is not shown fails here too.
    EXPECT_EQ(shownProblem("email"), QStringLiteral("Enter a valid e-mail address."));
    EXPECT_EQ(shownProblem("password"), QStringLiteral("The password must be at least 8 characters."));
    EXPECT_EQ(shownProblem("confirm"), QStringLiteral("The passwords do not match."));

    // All three rows are retyped, as each had its own problem; "longenough" has 10 characters,
    // over the minimum of 8. Reaching the summary page shows that the second press found nothing
    // left to report.
    type("email", QStringLiteral("admin@example.com"));
    type("password", QStringLiteral("longenough"));
    type("confirm", QStringLiteral("longenough"));
    QTest::mouseClick(WizardWindow::forwardButton(*view), Qt::LeftButton);
    settle();
    EXPECT_EQ(model->page(), Page::summary);
}
