/*
 * Builds the form for the run's settings and keeps it in step with the model's InstallConfig. The
 * constructor makes the controls, wraps them in Field rows inside a ScrollColumn and connects the
 * user's changes to the model. sync() goes the other way: it rewrites the texts in the current
 * language and sets problems, values and port states from the config. The rows are held together
 * by the Row enum, whose order the arrays in both methods must follow.
 */
#include "SettingsPage.h"

#include "Bind.h"
#include "Config/Product.h"
#include "Field.h"
#include "LangPicker.h"
#include "PortField.h"
#include "ScrollColumn.h"
#include "Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>

namespace {

// A toggle without text of its own: the row's label names it.
QCheckBox* toggle(const char* objectName) {
    auto* box = new QCheckBox;
    box->setObjectName(QString::fromLatin1(objectName));
    return box;
}

// The width of a spin box whose number takes countWidth, with its arrows and frame as the style draws them.
int stepperWidth(QSpinBox* box, int countWidth) {
    // Measures what the style adds around the number: a trial box 200 wide is laid out, and
    // whatever its edit field does not cover is arrows and frame. If the field came out 170 wide,
    // the rest would be 30, and a count of 30 would give a box of 60. The 200 cancels out as long
    // as the style's extra width does not depend on the box's width.
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.rect = QRect(0, 0, 200, box->sizeHint().height());
    option.subControls = QStyle::SC_All;
    option.frame = true;
    const QRect edit = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, box);
    return countWidth + option.rect.width() - edit.width();
}

} // namespace

// towerPort_ and its label have no row of their own: they share the row of the tower toggle, so
// there are seven rows for eight settings.
SettingsPage::SettingsPage(WizardModel& model, QWidget* parent)
    : PageView(model, parent), port_(new PortField), grpcPort_(new PortField), runners_(new QSpinBox),
      uiLang_(new QComboBox), demo_(toggle("demo")), tower_(toggle("tower")),
      towerPortLabel_(Theme::label(Theme::Text::body, Theme::Tone::secondary)), towerPort_(new PortField),
      updater_(toggle("updater")) {
    port_->setObjectName(QStringLiteral("port"));
    grpcPort_->setObjectName(QStringLiteral("grpcPort"));
    towerPort_->setObjectName(QStringLiteral("towerPort"));
    towerPortLabel_->setObjectName(QStringLiteral("towerPortLabel"));
    // The word is the same in both languages, so it is set once here and sync() leaves it alone.
    towerPortLabel_->setText(QStringLiteral("port"));
    // The buddy is the edit inside the PortField, the widget that takes the focus, not the field
    // around it.
    towerPortLabel_->setBuddy(towerPort_->edit());

    // The stepper: the count (30 wide) beside its up and down arrows, typed or stepped, 1 to 64.
    runners_->setObjectName(QStringLiteral("runners"));
    // The range moves the box from its default 0 to 1, which raises valueChanged. That signal is
    // connected further down, so this first value does not overwrite the config's count.
    runners_->setRange(1, 64);
    runners_->setSingleStep(1);
    runners_->setGroupSeparatorShown(false);
    runners_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    runners_->setFixedWidth(stepperWidth(runners_, 30));

    uiLang_->setObjectName(QStringLiteral("uiLang"));
    uiLang_->setFixedWidth(140);
    // The options must carry the language's number as item data: the activated handler turns it
    // back into a Lang, and sync() looks the current language up by it.
    LangPicker::addOptions(uiLang_);

    // Redad's toggle, then its port while it is on, on one line.
    auto* towerRow = new QWidget;
    towerRow->setObjectName(QStringLiteral("towerRow"));
    auto* towerLayout = new QHBoxLayout(towerRow);
    towerLayout->setContentsMargins(0, 0, 0, 0);
    towerLayout->setSpacing(Theme::Space::related);
    towerLayout->addWidget(tower_);
    towerLayout->addWidget(towerPortLabel_);
    towerLayout->addWidget(towerPort_);

    auto* scroll = new ScrollColumn;
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->widget()->setObjectName(QStringLiteral("form"));
    auto* column = scroll->column();
    column->setSpacing(Theme::Space::group);
    // The order is that of the Row enum, as in the two arrays below and in the texts of sync(). A
    // new setting needs an entry at the same place in all of them, or a row gets another row's
    // label, help or problem.
    QWidget* const contents[rowCount] = {port_, grpcPort_, runners_, uiLang_, demo_, towerRow, updater_};
    // The part of each row that takes the focus: the label names it, and a click on the label reaches it.
    QWidget* const controls[rowCount] = {port_->edit(), grpcPort_->edit(), runners_, uiLang_, demo_, tower_, updater_};
    const char* const names[rowCount] = {"portField", "grpcPortField", "runnersField", "uiLangField",
                                         "demoField", "towerField",    "updaterField"};
    for (int row = 0; row < rowCount; ++row) {
        fields_[row] = new Field(contents[row], controls[row]);
        fields_[row]->setObjectName(QString::fromLatin1(names[row]));
        column->addWidget(fields_[row]);
    }
    // Takes the spare height below the last row, so the rows stay together at the top of a tall
    // window.
    column->addStretch(1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);

    // The new value is captured by copy in the function handed to the model, which changes one
    // setting and leaves the others as they are. The handlers for the other ports and for the
    // toggles work the same way.
    connect(port_, &PortField::edited, this,
            [this](int v) { model_.editConfig([v](InstallConfig& c) { c.port = v; }); });
    connect(grpcPort_, &PortField::edited, this,
            [this](int v) { model_.editConfig([v](InstallConfig& c) { c.grpcPort = v; }); });
    // valueChanged also fires when code sets the number, which is why sync() blocks the box's
    // signals while it does so.
    connect(runners_, &QSpinBox::valueChanged, this,
            [this](int v) { model_.editConfig([v](InstallConfig& c) { c.runners = v; }); });
    // activated comes from the user's choice alone, not from an index set in code. The language
    // goes through chooseProductLang() rather than editConfig(), unlike the other settings.
    connect(uiLang_, &QComboBox::activated, this,
            [this](int i) { model_.chooseProductLang(Lang(Lang::Value(uiLang_->itemData(i).toInt()))); });
    connect(demo_, &QCheckBox::toggled, this,
            [this](bool on) { model_.editConfig([on](InstallConfig& c) { c.demo = on; }); });
    connect(tower_, &QCheckBox::toggled, this,
            [this](bool on) { model_.editConfig([on](InstallConfig& c) { c.tower = on; }); });
    connect(towerPort_, &PortField::edited, this,
            [this](int v) { model_.editConfig([v](InstallConfig& c) { c.towerPort = v; }); });
    connect(updater_, &QCheckBox::toggled, this,
            [this](bool on) { model_.editConfig([on](InstallConfig& c) { c.updater = on; }); });
}

// Reads everything from the config and keeps nothing between calls, so it can be run again after
// any change of settings, language or port state.
void SettingsPage::sync() {
    const InstallConfig& c = model_.config();
    // What one row shows. problem names the setting whose error the row displays; without a value
    // the row has none to show.
    struct Texts {
        QString label;
        QString help;
        std::optional<Problem::Field> problem;
    };
    // Built anew at each sync, because the language can change and the web port's help contains
    // the address made from the current port. The Redad row takes the problem of its port, since
    // the port sits in that row.
    const Texts texts[rowCount] = {
        {t(QStringLiteral("Web portu"), QStringLiteral("Web port")),
         t(QStringLiteral("Tarayıcıda açılan adres: ") + Product::address(c.port) +
               QStringLiteral(". Yeşil nokta: port boş."),
           QStringLiteral("The address you open: ") + Product::address(c.port) +
               QStringLiteral(". Green dot: the port is free.")),
         Problem::Field::port},
        {t(QStringLiteral("Runner portu (gRPC)"), QStringLiteral("Runner port (gRPC)")),
         t(QStringLiteral("Runner'ların denetleyiciye bağlandığı port."),
           QStringLiteral("The port runners connect to the controller on.")),
         Problem::Field::grpcPort},
        {t(QStringLiteral("Runner sayısı"), QStringLiteral("Runners")),
         t(QStringLiteral("Yükü üreten kapsayıcı sayısı; bu Mac için 1–4 yeterli."),
           QStringLiteral("Containers that generate the load; 1–4 is enough on a Mac.")),
         Problem::Field::runners},
        {t(QStringLiteral("Arayüz dili"), QStringLiteral("Interface language")),
         t(QStringLiteral("Orvantic ilk açıldığında bu dilde başlar; sonra her kullanıcı değiştirebilir."),
           QStringLiteral("Orvantic starts in this language; each user can change it later.")),
         std::nullopt},
        {t(QStringLiteral("Demo hedefi"), QStringLiteral("Demo target")),
         t(QStringLiteral("İlk testi hemen çalıştırmak için küçük bir örnek uygulama kurar."),
           QStringLiteral("Installs a small sample app so you can run a first test right away.")),
         std::nullopt},
        {t(QStringLiteral("Redad (sunucu metrikleri)"), QStringLiteral("Redad (server metrics)")),
         t(QStringLiteral("Test sırasında sunucularınızın CPU/bellek metriklerini OTLP ile alır."),
           QStringLiteral("Receives your servers' CPU/memory metrics over OTLP during tests.")),
         Problem::Field::towerPort},
        {t(QStringLiteral("Tek tıkla güncelleme"), QStringLiteral("One-click updater")),
         t(QStringLiteral("Yeni sürümü Orvantic'ın içinden tek tıkla kurar (Docker soketine erişen küçük bir "
                          "yardımcı)."),
           QStringLiteral("Installs new releases with one click inside Orvantic (a small helper with Docker socket "
                          "access).")),
         std::nullopt},
    };
    // A row without a problem is given an empty one, which takes the place of a message set by an
    // earlier sync.
    for (int row = 0; row < rowCount; ++row) {
        fields_[row]->setLabel(texts[row].label);
        fields_[row]->setHelp(texts[row].help);
        fields_[row]->setProblem(texts[row].problem ? model_.problem(*texts[row].problem) : std::nullopt);
    }

    port_->setValue(c.port);
    port_->setBusy(model_.portBusy(c.port), model_.lang());
    grpcPort_->setValue(c.grpcPort);
    grpcPort_->setBusy(model_.portBusy(c.grpcPort), model_.lang());
    // An equal number is left alone, so the text being typed is not reset under the cursor. When
    // it does differ, the block keeps valueChanged from writing to the config while this method is
    // still reading it through c.
    if (runners_->value() != c.runners) {
        const QSignalBlocker block(runners_);
        runners_->setValue(c.runners);
    }
    Bind::currentData(uiLang_, int(c.uiLang));
    Bind::checked(demo_, c.demo);
    Bind::checked(tower_, c.tower);
    Bind::checked(updater_, c.updater);

    // The label and the field are shown and hidden together, so the word never stands beside the
    // toggle without its port.
    Bind::visible(towerPortLabel_, c.tower);
    Bind::visible(towerPort_, c.tower);
    // Redad's port is only looked at while it is shown.
    if (c.tower) {
        // While Redad is off the hidden field keeps its last number; the sync after it is turned
        // on brings in the config's.
        towerPort_->setValue(c.towerPort);
        towerPort_->setBusy(model_.portBusy(c.towerPort), model_.lang());
    }
    // The visible label is just "port", so the edit is named after its row as well: "Redad (server
    // metrics) port" in English. Here tower is the Row index, not the setting.
    Bind::name(towerPort_->edit(), texts[tower].label + QStringLiteral(" port"));
}
