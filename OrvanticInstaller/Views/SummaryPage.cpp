/*
 * Lists what the run will do, as pairs of a name and a selectable value, and shows the command
 * line that will run. entries() turns the config into rows that depend on the chosen action, and
 * sync() pours them into a fixed set of labels made once by the constructor, hiding those left
 * over. SelectableText does the hard part: it reports its height for a given width, so that long
 * paths and the command wrap without scroll bars. It measures on a copy of its document and
 * remembers the results until the text or the font changes.
 */
#include "SummaryPage.h"

#include "Bind.h"
#include "Config/Product.h"
#include "Engine/InstallScript.h"
#include "Field.h"
#include "Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtMath>

#include <memory>
#include <optional>

namespace {

// Text the user can select and copy. It wraps at word boundaries, and a word longer than the line (a deep folder
// path) anywhere, and is as tall as its lines for the width it is given. With whole words, a line never ends at a
// hyphen either, so an option such as "--with-demo" stays in one piece; what is copied is the text as set.
class SelectableText : public QTextEdit {
public:
    SelectableText(const QFont& font, bool wholeWords, QWidget* parent = nullptr)
        : QTextEdit(parent), wholeWords_(wholeWords) {
        setFont(font);
        setReadOnly(true);
        setAcceptRichText(false);
        // Must follow setReadOnly(), which sets interaction flags of its own.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Selected with the mouse, not a stop of the Tab chain, like any label.
        setFocusPolicy(Qt::ClickFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Both scroll bars are off, so text beyond the widget's height could not be reached by
        // one; the height has to come from heightForWidth().
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Layouts then ask for the height that goes with a width instead of taking the size hint's
        // one-line height.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { updateGeometry(); });
    }

    // Hides QTextEdit::setText(), which is not virtual. A call through a QTextEdit or QWidget
    // pointer would miss the joiners and the clearing of the stored sizes, so callers cast to this
    // class first.
    void setText(const QString& text) {
        if (text_ == text)
            return;
        text_ = text;
        QString shown = text;
        // A joiner after each hyphen takes away the break there: "--with-demo" has three hyphens
        // and grows from 11 to 14 characters. text_ keeps the text without them, so the comparison
        // above still works.
        if (wholeWords_)
            shown.replace(QLatin1Char('-'), QStringLiteral("-") + joiner);
        setPlainText(shown);
        // The stored sizes belong to the old text. The layout is told explicitly as well, since
        // the document's size may stay the same, and so raise no signal, while the one-line width
        // has changed.
        hint_.reset();
        heights_.clear();
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // A layout may ask for the same widths again and again, so each width is measured once and
        // its height kept.
        auto known = heights_.constFind(width);
        if (known == heights_.cend())
            known = heights_.insert(width, laidOut(width).height());
        return *known;
    }
    // As wide as the text on one line.
    QSize sizeHint() const override {
        // A width of -1 means no limit, so the text is laid out without wrapping.
        if (!hint_)
            hint_ = laidOut(-1);
        return *hint_;
    }
    // About four characters wide and one line tall. Text can break anywhere if need be, so a long
    // path does not force the page to be wider.
    QSize minimumSizeHint() const override { return {fontMetrics().averageCharWidth() * 4, fontMetrics().height()}; }

protected:
    void changeEvent(QEvent* event) override {
        // Sizes measured in the old font are dropped before the base class reacts to the change.
        if (event->type() == QEvent::FontChange) {
            hint_.reset();
            heights_.clear();
        }
        QTextEdit::changeEvent(event);
    }

    // The selection without the invisible joiners that hold the words together.
    QMimeData* createMimeDataFromSelection() const override {
        // Copying gives plain text only, and the caller takes over the new object. Without the
        // removal, a pasted command would carry characters that nobody can see but a shell would
        // read as part of the option.
        auto* data = new QMimeData;
        data->setText(textCursor().selection().toPlainText().remove(joiner));
        return data;
    }

private:
    // WORD JOINER: no line break at its place, and nothing drawn.
    static constexpr QChar joiner = QChar(0x2060);

    QSize laidOut(int width) const {
        // Measures on a clone, because setting a width on the shown document would lay it out
        // again and raise documentSizeChanged, which asks for a new layout in turn.
        const std::unique_ptr<QTextDocument> copy(document()->clone());
        copy->setTextWidth(width);
        const QSizeF size = copy->size();
        // Rounded up so that no fraction of a line is cut off: a height of 33.2 becomes 34. An
        // empty text still gets the height of one line.
        return {qCeil(size.width()), qMax(qCeil(size.height()), fontMetrics().height())};
    }

    bool wholeWords_;
    QString text_;
    // Layouts asked for by the layout, until the text or the font changes.
    mutable std::optional<QSize> hint_;
    // Height by width. Mutable, like hint_, because the const size methods fill it in.
    mutable QHash<int, int> heights_;
};

// The box around the command line: the secondary colour at opacity 0.08, rounded with radius 5, inset 8.
class CommandBox : public QWidget {
public:
    explicit CommandBox(QWidget* content, QWidget* parent = nullptr) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(Theme::Space::related, Theme::Space::related, Theme::Space::related,
                                   Theme::Space::related);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Painted on the box itself; the text above it has no background of its own, so the colour
        // shows through.
        p.setBrush(Theme::surface(Theme::Surface::box, palette()));
        p.drawRoundedRect(QRectF(rect()), 5, 5);
    }
};

// The summary's rows for the configuration, the action's own rows after the folder.
QList<std::pair<QString, QString>> entries(const WizardModel& model) {
    const Lang lang = model.lang();
    const InstallConfig& c = model.config();
    // Chooses between two UTF-16 literals by the model's language. The language is copied into the
    // lambda, so later calls do not go back to the model.
    const auto pick = [lang](const char16_t* trText, const char16_t* enText) {
        return lang.t(QString::fromUtf16(trText), QString::fromUtf16(enText));
    };
    const auto onOff = [&pick](bool on) { return on ? pick(u"açık", u"on") : pick(u"kapalı", u"off"); };

    // The folder comes first for every action. With it, install makes ten rows, update and repair
    // two each, and uninstall three; maxRows must cover the longest list, as sync() shows no more
    // than that.
    QList<std::pair<QString, QString>> rows = {{pick(u"Klasör", u"Folder"), c.dir}};
    switch (c.action) {
    case Action::install:
        // A version set in the config wins; an unset or empty one falls back to the model's.
        rows.append({pick(u"Sürüm", u"Version"), c.version && !c.version->isEmpty() ? *c.version : model.version()});
        rows.append({pick(u"Adres", u"Address"), Product::address(c.port)});
        rows.append({pick(u"Runner portu", u"Runner port"), QString::number(c.grpcPort)});
        rows.append({pick(u"Runner sayısı", u"Runners"), QString::number(c.runners)});
        rows.append({pick(u"Arayüz dili", u"Interface language"), c.uiLang.displayName()});
        rows.append({pick(u"Demo hedefi", u"Demo target"), onOff(c.demo)});
        // The port is added only while Redad is on: with port 4317 the value reads "on (4317)",
        // otherwise just "off".
        rows.append({QStringLiteral("Redad"),
                     c.tower ? onOff(true) + QStringLiteral(" (") + QString::number(c.towerPort) + QStringLiteral(")")
                             : onOff(false)});
        rows.append({pick(u"Tek tıkla güncelleme", u"One-click updater"), onOff(c.updater)});
        // An empty address means that the first admin is made later in the browser, and the row
        // says so instead of staying blank.
        rows.append({pick(u"İlk yönetici", u"First admin"),
                     c.adminEmail.isEmpty()
                         ? pick(u"tarayıcıda, kurulum koduyla", u"in the browser, with the setup code")
                         : c.adminEmail});
        break;
    case Action::update: {
        // From version 1.4 to 1.5 the English row reads "update 1.4 → 1.5; settings and data
        // stay". Without an existing installation the first version is empty.
        const QString from = model.existing() ? model.existing()->version : QString();
        rows.append(
            {pick(u"İşlem", u"Action"), lang.t(from + QStringLiteral(" → ") + model.version() +
                                                   QStringLiteral(" güncelleme; ayarlar ve veriler kalır"),
                                               QStringLiteral("update ") + from + QStringLiteral(" → ") +
                                                   model.version() + QStringLiteral("; settings and data stay"))});
        break;
    }
    case Action::repair:
        rows.append(
            {pick(u"İşlem", u"Action"), pick(u"Onarım: kurulum betiği mevcut ayarlarla yeniden çalışır",
                                             u"Repair: the install script runs again with the current settings")});
        break;
    case Action::uninstall:
        rows.append({pick(u"İşlem", u"Action"), pick(u"Kaldırma", u"Uninstall")});
        // The one row that tells whether the data survives, so its wording must follow keepData
        // exactly.
        rows.append({pick(u"Veriler", u"Data"), c.keepData
                                                    ? pick(u"saklanır", u"kept")
                                                    : pick(u"SİLİNİR (geri alınamaz)", u"DELETED (cannot be undone)")});
        break;
    }
    return rows;
}

} // namespace

// The command is made with whole words, so its options do not break at hyphens; the values below
// are made without, so a path may break there.
SummaryPage::SummaryPage(WizardModel& model, QWidget* parent)
    : PageView(model, parent), caption_(Theme::label(Theme::Text::caption, Theme::Tone::secondary)),
      command_(new SelectableText(Theme::mono(Theme::Text::caption), true)) {
    auto* column = Theme::column(this, Theme::Space::group);

    // The values start in the column the settings and admin pages put their controls in.
    auto* grid = new QGridLayout;
    // The label column plus this gap adds up to Field::indent, the place where the values start.
    grid->setHorizontalSpacing(Field::indent - Field::labelWidth);
    grid->setVerticalSpacing(Theme::Space::related);
    grid->setColumnMinimumWidth(0, Field::labelWidth);
    grid->setColumnStretch(1, 1);
    // All rows are made up front, whatever the action; sync() fills and hides them but creates
    // none.
    for (int row = 0; row < maxRows; ++row) {
        QLabel* key = Theme::label(Theme::Text::body, Theme::Tone::secondary);
        key->setObjectName(QStringLiteral("summaryKey"));
        auto* value = new SelectableText(Theme::font(Theme::Text::body), false);
        value->setObjectName(QStringLiteral("summaryValue"));
        // Aligned to the top, so a name stays beside the first line of a value that wraps.
        grid->addWidget(key, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignTop);
        keys_.append(key);
        values_.append(value);
    }
    column->addLayout(grid);

    auto* commandColumn = new QVBoxLayout;
    commandColumn->setSpacing(Theme::Space::tight);
    caption_->setObjectName(QStringLiteral("commandCaption"));
    command_->setObjectName(QStringLiteral("command"));
    commandColumn->addWidget(caption_);
    commandColumn->addWidget(new CommandBox(command_));
    column->addLayout(commandColumn);
    column->addStretch(1);
}

// Rebuilds the list from the model at each call, so a change of action, setting or language shows
// without any record of what was there before.
void SummaryPage::sync() {
    const QList<std::pair<QString, QString>> rows = entries(model_);
    for (int row = 0; row < maxRows; ++row) {
        const bool used = row < rows.size();
        // The cast holds because the constructor puts nothing but SelectableText into values_. It
        // is needed to reach that class's own setText().
        auto* value = static_cast<SelectableText*>(values_.at(row));
        if (used) {
            Bind::text(keys_.at(row), rows.at(row).first);
            value->setText(rows.at(row).second);
            Bind::name(value, rows.at(row).first);
        }
        // A leftover row keeps its old text but is hidden, and it is filled again before it is
        // next shown.
        Bind::visible(keys_.at(row), used);
        Bind::visible(value, used);
    }
    const QString caption = t(QStringLiteral("Çalışacak komut"), QStringLiteral("The command that runs"));
    Bind::text(caption_, caption);
    // Built from the same config as the rows above, so the command and the list describe the same
    // run.
    static_cast<SelectableText*>(command_)->setText(InstallScript::commandLine(model_.config()));
    Bind::name(command_, caption);
}
