/*
 * Lays out three labelled text fields for an optional administrator account and ties them to the
 * wizard's model in both directions. A user's typing goes from the line edits into the model at
 * once, while sync() carries labels, help, problems and values back from the model into the
 * widgets. The Row values index the edits, the fields and the local tables alike, so their order
 * has to agree everywhere.
 */
#include "AdminPage.h"

#include "Bind.h"
#include "Field.h"
#include "Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

AdminPage::AdminPage(WizardModel& model, QWidget* parent)
    : PageView(model, parent), intro_(Theme::wrappingLabel(Theme::Text::body)) {
    // Object names give style sheets and findChild() a handle that does not change with the
    // language.
    intro_->setObjectName(QStringLiteral("intro"));
    auto* column = Theme::column(this, Theme::Space::group);
    column->addWidget(intro_);
    // The intro stands apart from the fields: this and the column's spacing make a margin's width.
    column->addSpacing(Theme::Space::margin - Theme::Space::group);

    // In the order of Row: index 1 names its edit "password" and the Field around it
    // "passwordField".
    const char* const names[rowCount] = {"email", "password", "confirm"};
    for (int row = 0; row < rowCount; ++row) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(names[row]));
        edit->setFixedWidth(280);
        edits_[row] = edit;
        fields_[row] = new Field(edit);
        fields_[row]->setObjectName(QString::fromLatin1(names[row]) + QStringLiteral("Field"));
        column->addWidget(fields_[row]);
    }
    column->addStretch(1);

    // A sample address in the domain reserved for examples, the same in both languages.
    edits_[email]->setPlaceholderText(QStringLiteral("admin@example.com"));
    // Hints steer input methods and on-screen keyboards; they do not validate what is typed.
    edits_[email]->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    for (const Row secret : {password, confirm}) {
        edits_[secret]->setEchoMode(QLineEdit::Password);
        edits_[secret]->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }

    // textEdited fires for the user's typing but not for setText(), so values written by sync() do
    // not come back as edits.
    connect(edits_[email], &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.editConfig([&text](InstallConfig& c) { c.adminEmail = text; }); });
    connect(edits_[password], &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.editConfig([&text](InstallConfig& c) { c.adminPassword = text; }); });
    // The repeated password goes straight to the model's own setter, since InstallConfig is not
    // where it is kept.
    connect(edits_[confirm], &QLineEdit::textEdited, &model_, &WizardModel::setConfirm);
}

// Sets every text again, so a change of language shows without rebuilding the page.
void AdminPage::sync() {
    Bind::text(intro_, t(QStringLiteral("İsteğe bağlı. Boş bırakırsanız Orvantic ilk açılışta tarayıcıda kurulum "
                                        "koduyla yönetici hesabını oluşturmanızı ister."),
                         QStringLiteral("Optional. Leave it empty and Orvantic asks you to create the admin account "
                                        "in the browser on first open, with a setup code.")));
    struct Texts {
        QString label;
        QString help;
        QString value;
    };
    const InstallConfig& c = model_.config();
    const Texts texts[rowCount] = {
        {t(QStringLiteral("E-posta"), QStringLiteral("E-mail")),
         t(QStringLiteral("Yöneticinin giriş adresi."), QStringLiteral("The admin's sign-in address.")), c.adminEmail},
        {t(QStringLiteral("Parola"), QStringLiteral("Password")),
         t(QStringLiteral("En az 8 karakter. Komut satırına yazılmaz."),
           QStringLiteral("At least 8 characters. Never put on a command line.")),
         c.adminPassword},
        {t(QStringLiteral("Parola (tekrar)"), QStringLiteral("Confirm password")),
         t(QStringLiteral("Aynı parolayı yeniden yazın."), QStringLiteral("Type the same password again.")),
         model_.confirm()},
    };
    // Same order as Row and texts: the loop below reads one index from all the tables, and a
    // swapped entry would put a problem under the wrong field.
    const Problem::Field problems[rowCount] = {Problem::Field::adminEmail, Problem::Field::adminPassword,
                                               Problem::Field::adminConfirm};
    for (int row = 0; row < rowCount; ++row) {
        fields_[row]->setLabel(texts[row].label);
        fields_[row]->setHelp(texts[row].help);
        fields_[row]->setProblem(model_.problem(problems[row]));
        Bind::text(edits_[row], texts[row].value);
    }
}
