#include "textmodules/ui/TfrmTextfeldEdit.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVText.h"
#include "core/MainWindowHooks.h"
#include "core/TKVSchueler.h"
#include "core/kvSchule.h"
#include "platform/spell/SpellChecker.h"
#include "platform/spell/SpellHighlighter.h"
#include "platform/spell/SpellWordSplitter.h"
#include "textmodules/TKVTextbausteine.h"
#include "textmodules/TextModuleMessages.h"
#include "textmodules/ui/FindReplaceDialog.h"
#include "textmodules/ui/SpellCheckDialog.h"
#include "textmodules/ui/SpellSettingsDialog.h"
#include "textmodules/ui/TextFieldMemo.h"
#include "textmodules/ui/TextFieldSpelling.h"
#include "textmodules/ui/TfrmTBEditEx.h"
#include "textmodules/ui/TfrmTBNummer.h"
#include "textmodules/ui/TfrmTBSelectWPT.h"
#include "textmodules/ui/TfrmTBTabelle.h"
#include "wp/model/WpForeignImport.h"
#include "wp/render/WpRichText.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace kv {

using kv::GradeDocument;

namespace {

// A cell holds formatted text only when it begins the way a word processor writes it. A plain text that
// mentions tags ("lernte die Tags <html> und <body> kennen") stays as it is.
bool formattedCell(const QString &cell)
{
    const QString head = cell.trimmed().left(16).toLower();
    return head.startsWith(QLatin1String("{\\rtf")) || head.startsWith(QLatin1String("<!wptools")) ||
           head.startsWith(QLatin1String("<!doctype html")) || head.startsWith(QLatin1String("<html")) ||
           head.startsWith(QLatin1String("<body"));
}

QString cellToPlainText(const QString &cell)
{
    if (!formattedCell(cell))
        return cell;
    const QByteArray bytes = cell.toUtf8();
    kv::wp::WpRichText rich;
    if (!rich.loadFromBytes(bytes, QStringLiteral("AUTO")))
        return cell;
    QString text = rich.plainText();
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

QToolButton *toolButton(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(QLatin1String(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TfrmTextfeldEdit::TfrmTextfeldEdit(GradeDocument &document, QWidget *parent) : QDialog(parent), m_doc(document)
{
    setObjectName(QStringLiteral("TfrmTextfeldEdit"));
    setWindowTitle(QStringLiteral(" Eingabe Textfeld"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setMinimumSize(620, 350);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);
    buildWindow();
    buildMenus();
    setupSpelling();
    resize(800, 520);
}

TfrmTextfeldEdit::~TfrmTextfeldEdit() = default;

void TfrmTextfeldEdit::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    // Top panel: title and preview.
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Zeugnis - Textfelder"), this);
    QFont tf = title->font();
    tf.setPixelSize(16);
    tf.setBold(true);
    title->setFont(tf);
    top->addWidget(title);
    top->addStretch(1);
    btPreview = toolButton(this, QStringLiteral(" Vorschau"), "btPreview");
    btPreview->setToolTip(QStringLiteral("Zeugnisvorschau (rechte Maustaste: Zeugnisdaten)"));
    btPreview->installEventFilter(this);
    top->addWidget(btPreview);
    layout->addLayout(top);

    // Tool panel: module buttons and insertion helpers.
    pnTools = new QWidget(this);
    pnTools->setObjectName(QStringLiteral("pnTools"));
    auto *tools = new QHBoxLayout(pnTools);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(3);
    static const char *const tbNames[6] = {"TB1", "TB2", "TB3", "TB4", "TB5", "TB6"};
    for (int i = 0; i < 6; ++i) {
        TB[i] = toolButton(pnTools, QString::number(i + 1), tbNames[i]);
        TB[i]->setMinimumWidth(44);
        TB[i]->setAcceptDrops(true);
        TB[i]->installEventFilter(this);
        TB[i]->setToolTip(QStringLiteral("Textbaustein einfügen (rechte Maustaste: Baustein festlegen)"));
        connect(TB[i], &QToolButton::clicked, this, [this, i] { moduleButtonClick(i); });
        tools->addWidget(TB[i]);
    }
    tools->addSpacing(10);
    btTextendezeichen = toolButton(pnTools, QStringLiteral("\u2022/\u2022"), "btTextendezeichen");
    btTextendezeichen->setToolTip(QStringLiteral("Textendezeichen einfügen"));
    btName = toolButton(pnTools, QStringLiteral("Name"), "btName");
    btName->setToolTip(QStringLiteral("Vorname einfügen (rechte Maustaste: weitere Namen und Pronomen)"));
    btName->setContextMenuPolicy(Qt::CustomContextMenu);
    btTextAlle = toolButton(pnTools, QStringLiteral("Alle"), "btTextAlle");
    btTextAlle->setToolTip(QStringLiteral("Text bei allen Schülern eintragen"));
    btHelp = toolButton(pnTools, QStringLiteral("?"), "btHelp");
    btHelp->setToolTip(QStringLiteral("Hilfe"));
    tools->addWidget(btTextendezeichen);
    tools->addWidget(btName);
    tools->addWidget(btTextAlle);
    tools->addStretch(1);
    tools->addWidget(btHelp);
    layout->addWidget(pnTools);

    lbFeld = new QLabel(this);
    lbFeld->setObjectName(QStringLiteral("lbFeld"));
    QFont lf = lbFeld->font();
    lf.setBold(true);
    lf.setPixelSize(14);
    lbFeld->setFont(lf);
    lbFeld->setStyleSheet(QStringLiteral("color: navy;"));
    layout->addWidget(lbFeld);

    eMemo = new TextFieldMemo(this);
    eMemo->setObjectName(QStringLiteral("eMemo"));
    eMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    eMemo->installEventFilter(this);
    eMemo->setStyleSheet(QStringLiteral("QTextEdit { selection-background-color: #3060c0; }"));
    eMemo->setCodeExpander([this](const QString &code) { return expandCode(code); });
    layout->addWidget(eMemo, 1);

    tab = new QTabBar(this);
    tab->setObjectName(QStringLiteral("tab"));
    tab->setShape(QTabBar::RoundedSouth);
    tab->setExpanding(false);
    tab->setDrawBase(false);
    tab->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(tab);

    lbSpellState = new QLabel(this);
    lbSpellState->setObjectName(QStringLiteral("lbSpellState"));
    lbSpellState->setWordWrap(true);
    lbSpellState->setStyleSheet(QStringLiteral("color: #a00000;"));
    lbSpellState->hide();
    layout->addWidget(lbSpellState);

    // Bottom panel.
    auto *bottom = new QHBoxLayout;
    btPrior = toolButton(this, QStringLiteral("\u25C0"), "btPrior");
    btPrior->setToolTip(QStringLiteral("Voriger Schüler (Bild \u2191)"));
    btNext = toolButton(this, QStringLiteral("\u25B6"), "btNext");
    btNext->setToolTip(QStringLiteral("Nächster Schüler (Bild \u2193)"));
    bottom->addWidget(btPrior);
    bottom->addWidget(btNext);
    bottom->addSpacing(12);
    bottom->addWidget(new QLabel(QStringLiteral("Schriftgröße"), this));
    TrackBar = new QSlider(Qt::Horizontal, this);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    TrackBar->setRange(50, 400);
    TrackBar->setPageStep(25);
    TrackBar->setFixedWidth(120);
    TrackBar->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(TrackBar);
    bottom->addSpacing(12);
    btZeugnisDelete = toolButton(this, QStringLiteral("Löschen"), "btZeugnisDelete");
    btZeugnisDelete->setToolTip(QStringLiteral("Gesamten Text löschen"));
    bottom->addWidget(btZeugnisDelete);
    bottom->addStretch(1);
    btTextbau = toolButton(this, QStringLiteral(" Textbausteine"), "btTextbau");
    btTextbau->setToolTip(QStringLiteral("Textbausteine aus Liste auswählen (F11)"));
    btTextbau->installEventFilter(this);
    bottom->addWidget(btTextbau);
    btFormat = toolButton(this, QStringLiteral("Format"), "btFormat");
    btFormat->setToolTip(QStringLiteral("Schalterleiste ein-/ausblenden"));
    bottom->addWidget(btFormat);
    btnOK = new QPushButton(QStringLiteral("Schließen"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    bottom->addWidget(btnOK);
    layout->addLayout(bottom);

    connect(btTextendezeichen, &QToolButton::clicked, this, &TfrmTextfeldEdit::btTextendezeichenClick);
    connect(btName, &QToolButton::clicked, this, &TfrmTextfeldEdit::btNameClick);
    connect(btName, &QToolButton::customContextMenuRequested, this, [this](const QPoint &pos) {
        fillNameMenu();
        pmnuName->popup(btName->mapToGlobal(pos));
    });
    connect(btTextAlle, &QToolButton::clicked, this, &TfrmTextfeldEdit::btTextAlleClick);
    connect(btHelp, &QToolButton::clicked, this, &TfrmTextfeldEdit::btHelpClick);
    connect(btPrior, &QToolButton::clicked, this, &TfrmTextfeldEdit::btPriorClick);
    connect(btNext, &QToolButton::clicked, this, &TfrmTextfeldEdit::btNextClick);
    connect(btZeugnisDelete, &QToolButton::clicked, this, &TfrmTextfeldEdit::btZeugnisDeleteClick);
    connect(btPreview, &QToolButton::clicked, this, &TfrmTextfeldEdit::btPreviewClick);
    connect(btTextbau, &QToolButton::clicked, this, &TfrmTextfeldEdit::btTextbauClick);
    connect(btFormat, &QToolButton::clicked, this, &TfrmTextfeldEdit::btFormatClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(TrackBar, &QSlider::valueChanged, this, [this](int v) { eMemo->setZoom(v); });
    connect(tab, &QTabBar::currentChanged, this, &TfrmTextfeldEdit::tabChange);
    connect(eMemo, &TextFieldMemo::keyTyped, this, [this] { TextModified = true; });
}

void TfrmTextfeldEdit::buildMenus()
{
    pmnuText = new QMenu(this);
    pmnuText->setObjectName(QStringLiteral("pmnuText"));
    auto changed = [this] {
        eMemo->document()->setModified(true);
        TextModified = true;
    };
    QAction *undo = pmnuText->addAction(QStringLiteral("Rückgängig"), this, [this, changed] {
        eMemo->undo();
        changed();
    });
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    pmnuText->addSeparator();
    pmnuText->addAction(QStringLiteral("Ausschneiden"), this, [this, changed] {
        eMemo->cut();
        changed();
    });
    pmnuText->addAction(QStringLiteral("Kopieren"), this, [this] { eMemo->copy(); });
    pmnuText->addAction(QStringLiteral("Einfügen"), this, [this, changed] {
        eMemo->paste();
        changed();
    });
    pmnuText->addSeparator();
    QAction *spell = pmnuText->addAction(QStringLiteral("Rechtschreibprüfung"), this, &TfrmTextfeldEdit::spellCheck);
    spell->setShortcut(QKeySequence(Qt::Key_F7));
    pmnuText->addAction(QStringLiteral("Rechtschreibprüfung Einstellungen..."), this, &TfrmTextfeldEdit::spellSettings);
    pmnuText->addAction(QStringLiteral("Suchen und Ersetzen..."), this, &TfrmTextfeldEdit::findReplace);
    pmnuText->addSeparator();
    pmnuText->addAction(QStringLiteral("markierten Text als Textbaustein speichern"), this,
                        &TfrmTextfeldEdit::saveSelectionAsModule);
    connect(eMemo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmnuText->popup(eMemo->viewport()->mapToGlobal(pos)); });

    pmnuName = new QMenu(this);
    pmnuName->setObjectName(QStringLiteral("pmnuName"));
    for (int i = 0; i < 12; ++i) {
        QAction *a = pmnuName->addAction(QString());
        connect(a, &QAction::triggered, this, [this, a] { insertText(a->text().trimmed() + QLatin1Char(' ')); });
    }
}

void TfrmTextfeldEdit::setupSpelling()
{
    kv::SpellChecker &checker = TextFieldSpelling::checker();
    if (!checker.isAvailable()) {
        lbSpellState->setText(checker.unavailableMessage());
        lbSpellState->show();
        return;
    }
    refreshKnownWords();
    m_highlighter = new kv::SpellHighlighter(&checker, eMemo->document());
    m_highlighter->setEnabled(TextFieldSpelling::checkWhileTyping());
}

void TfrmTextfeldEdit::refreshKnownWords()
{
    kv::SpellChecker &checker = TextFieldSpelling::checker();
    if (!checker.isAvailable())
        return;
    // Pupils' names (with their parts and genitives) and the words of the text modules are never flagged.
    QStringList known;
    const kv::GradeTable &t = m_doc.table();
    for (int row = kv::FirstPupilRow; row < t.rowCount(); ++row)
        for (int col : {int(kv::spName), int(kv::spVorname)})
            known.append(kv::SpellChecker::nameForms(m_doc.GetCell(col, row)));
    const TKVTextbausteine &tb = Textbausteine();
    for (int i = 0; i < tb.count(); ++i)
        for (const auto &w : kv::SpellWordSplitter::split(tb.at(i)->Text))
            known.append(w.text);
    known.removeDuplicates();
    checker.setKnownWords(known);
    if (m_highlighter)
        m_highlighter->rehighlight();
}

QString TfrmTextfeldEdit::fieldTitle() const
{
    return m_doc.GetCell(EditCol, kv::rowFachkuerzel);
}

QString TfrmTextfeldEdit::columnArea() const
{
    return kv::GetField(fieldTitle(), QLatin1Char('-'), 2);
}

void TfrmTextfeldEdit::setFieldLabel()
{
    QString description = m_doc.GetCell(EditCol, kv::rowBeschreibung);
    if (description.isEmpty())
        description = m_doc.GetCell(EditCol, kv::rowFeldname);
    lbFeld->setText(QStringLiteral(" [") + fieldTitle() + QStringLiteral("]   ") + description);
}

void TfrmTextfeldEdit::setCaption()
{
    setWindowTitle(QStringLiteral(" Zeugnis ") + m_doc.GetCell(6, EditRow) + QStringLiteral("  (Textfelder)"));
}

bool TfrmTextfeldEdit::Execute(int col, int row, const QString &text)
{
    EditCol = col;
    EditRow = row;
    FieldTitle = fieldTitle();
    setFieldLabel();
    setCaption();

    {
        const QSignalBlocker block(tab);
        while (tab->count() > 0)
            tab->removeTab(0);
        TabColumns.clear();
        for (int c = kv::FirstSubjectCol; c < m_doc.table().colCount(); ++c) {
            if (m_doc.GetCell(c, kv::rowFeldart) != QLatin1String("4"))
                continue;
            tab->addTab(m_doc.GetCell(c, kv::rowFachkuerzel));
            TabColumns.append(QString::number(c));
        }
        // the tab of the column being edited; of two columns with the same title, the one opened
        int selected = TabColumns.indexOf(QString::number(EditCol));
        if (selected < 0 || tab->tabText(selected).compare(FieldTitle, Qt::CaseInsensitive) != 0) {
            selected = -1;
            for (int i = 0; i < tab->count(); ++i)
                if (tab->tabText(i).compare(FieldTitle, Qt::CaseInsensitive) == 0) {
                    selected = i;
                    break;
                }
        }
        tab->setCurrentIndex(selected);
    }
    updateTabColours();

    TextModified = false;
    pnTools->setVisible(m_doc.TextfeldFormatVisible);
    SetupButtons();

    eMemo->setFirstNameText(kv::Schueler().Vorname + QLatin1Char(' '));
    eMemo->setCellText(cellToPlainText(text));

    const int zoom = m_doc.TextfeldZoom;
    eMemo->setZoom(zoom > 50 && zoom < 400 ? zoom : 100);
    {
        const QSignalBlocker block(TrackBar);
        TrackBar->setValue(zoom);
    }
    eMemo->setFocus();
    // The keys that opened this window, and those typed while it was being built, follow the loaded text.
    m_cellLoaded = true;
    const QList<TypedKey> typed = std::exchange(m_typedAhead, {});
    for (const TypedKey &key : typed)
        typeIntoMemo(key);
    exec();
    m_cellLoaded = false;
    // Closed by "Schließen" or the close box: the text is stored in any case.
    storeText();
    m_doc.TextfeldZoom = eMemo->zoom();
    return true;
}

void TfrmTextfeldEdit::typeAhead(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const TypedKey typed{key, modifiers, text};
    if (m_cellLoaded)
        typeIntoMemo(typed);
    else
        m_typedAhead.append(typed);
}

void TfrmTextfeldEdit::typeAhead(const QString &text)
{
    for (const QChar c : text) {
        // The key code matters only to the memo's own keys; a letter or a plain character is enough here.
        const int key = c.unicode() < 128
                            ? (c.isLetter() ? int(Qt::Key_A) + (c.toUpper().unicode() - 'A') : int(c.unicode()))
                            : int(Qt::Key_unknown);
        typeAhead(key, Qt::NoModifier, QString(c));
    }
}

void TfrmTextfeldEdit::typeIntoMemo(const TypedKey &typed)
{
    QKeyEvent press(QEvent::KeyPress, typed.key, typed.modifiers, typed.text);
    QCoreApplication::sendEvent(eMemo, &press);
    QKeyEvent release(QEvent::KeyRelease, typed.key, typed.modifiers, typed.text);
    QCoreApplication::sendEvent(eMemo, &release);
}

void TfrmTextfeldEdit::HidePicker()
{
    if (Picker && Picker->isVisible())
        Picker->close();
}

void TfrmTextfeldEdit::btTextbauClick()
{
    FieldTitle = fieldTitle();
    Textbausteine().BereichFilter = columnArea();
    if (!Picker) {
        Picker = new TfrmTBSelectWPT(this);
        connect(Picker, &TfrmTBSelectWPT::modulesChosen, this,
                [this](const QString &, const QString &text) { insertFromPicker(text); });
    } else {
        Picker->FillGrid();
    }
    Picker->showPicker();
}

void TfrmTextfeldEdit::btTextbauRightClick()
{
    TfrmTBTabelle::EditSammlung(this);
}

void TfrmTextfeldEdit::insertFromPicker(const QString &text)
{
    eMemo->insertCellText(text);
    // The memo counts as changed; a later tab change stores it (see tabChange), so TextModified stays as it is.
    eMemo->document()->setModified(true);
    activateWindow();
    eMemo->setFocus();
}

void TfrmTextfeldEdit::SetupButtons()
{
    FieldTitle = fieldTitle();
    const QString key =
        FieldTitle.contains(QLatin1String("T-")) ? kv::GetField(FieldTitle, QLatin1Char('-'), 2) : QString();
    for (int i = 0; i < 6; ++i)
        TB[i]->setText(key + QString::number(i + 1));
    QFont f = tab->font();
    f.setPointSize(tab->count() < 9 ? 14 : 11);
    tab->setFont(f);
}

void TfrmTextfeldEdit::updateTabColours()
{
    for (int i = 0; i < tab->count(); ++i)
        tab->setTabTextColor(i, i == tab->currentIndex() ? QColor(Qt::red) : palette().color(QPalette::WindowText));
}

void TfrmTextfeldEdit::storeText()
{
    const QString text = eMemo->cellText();
    if (m_doc.GetCell(EditCol, EditRow) != text) {
        m_doc.SetCell(EditCol, EditRow, text);
        m_doc.setModified(true);
    }
}

void TfrmTextfeldEdit::loadCell()
{
    eMemo->setCellText(cellToPlainText(m_doc.GetCell(EditCol, EditRow)));
}

void TfrmTextfeldEdit::tabChange(int index)
{
    updateTabColours();
    if (index < 0 || index >= TabColumns.size())
        return;
    // Text inserted from the picker marks only the memo; it is kept as well.
    if (TextModified || eMemo->document()->isModified())
        storeText();
    bool ok = false;
    EditCol = TabColumns.at(index).toInt(&ok);
    if (!ok)
        EditCol = 0;
    loadCell();
    setFieldLabel();
    m_doc.table().setCurrentCol(EditCol);
    Q_EMIT currentCellChanged(EditCol, EditRow);
    SetupButtons();
    // The shared area filter follows the tab only for the picker; without one it keeps the teacher's last choice.
    if (Picker) {
        Textbausteine().BereichFilter = columnArea();
        if (Picker->isVisible())
            Picker->FillGrid();
    }
    eMemo->setFocus();
}

void TfrmTextfeldEdit::stepPupil(int delta)
{
    const int last = m_doc.table().rowCount() - 1;
    if ((delta > 0 && EditRow >= last) || (delta < 0 && EditRow <= kv::FirstPupilRow))
        return;
    storeText();
    EditRow += delta;
    loadCell();
    setCaption();
    m_doc.table().setCurrentRow(EditRow);
    m_doc.LoadPupilRecord(EditRow);
    eMemo->setFirstNameText(kv::Schueler().Vorname + QLatin1Char(' '));
    Q_EMIT currentCellChanged(EditCol, EditRow);
    eMemo->setFocus();
}

void TfrmTextfeldEdit::btPriorClick()
{
    stepPupil(-1);
}

void TfrmTextfeldEdit::btNextClick()
{
    stepPupil(1);
}

void TfrmTextfeldEdit::insertText(const QString &text)
{
    eMemo->insertCellText(text);
    eMemo->setFocus();
    eMemo->document()->setModified(true);
    TextModified = true;
}

QString TfrmTextfeldEdit::expandCode(const QString &code) const
{
    const TKVTextbausteine &tb = Textbausteine();
    if (code == QLatin1String("v"))
        return tb.ReplaceTextvariablen(QStringLiteral("<Schülervorname> "));
    if (code == QLatin1String("n"))
        return tb.ReplaceTextvariablen(QStringLiteral("<Schülername> "));
    if (code == QLatin1String("vn"))
        return tb.ReplaceTextvariablen(QStringLiteral("<Schülervorname> <Schülername> "));
    QString text = tb.InsertBausteine(code);
    if (text.isEmpty())
        text = tb.InsertBausteine(code.toUpper());
    return text;
}

void TfrmTextfeldEdit::moduleButtonClick(int index)
{
    const QString caption = TB[index]->text();
    const QString text = Textbausteine().InsertBausteine(caption);
    if (text.isEmpty()) {
        kv::TaskDialog d;
        d.title = QStringLiteral("Hilfe");
        d.instruction = QStringLiteral("Hinweis: Texteingabe-Hilfen");
        d.icon = kv::DialogIcon::Information;
        d.content =
            QStringLiteral("Durch Anklicken der Schalter können Sie häufig benötigte Formulierungen direkt per "
                           "Mausklick an der Cursorposition in den Text einfügen.<br><br>Die Formulierungen werden "
                           "dazu als Textbausteine gespeichert. Dem Schalter \"") +
            caption + QStringLiteral("\" wurde noch kein Baustein zugeordnet.<br><br>") +
            QStringLiteral("Legen Sie zunächst einen Textbaustein mit dem Kürzel \"") + caption +
            QStringLiteral("\" an.<br><br>") + QStringLiteral("Klicken Sie dazu den Schalter ") + caption +
            QStringLiteral(" mit der rechten Maustaste an") +
            QStringLiteral(" oder ziehen Sie einfach per Drag and Drop markierten Text bei gedrückter Maustaste über "
                           "den Schalter");
        d.standardButtons = kv::ButtonOk;
        kv::ui().taskDialog(d);
        return;
    }
    insertText(text);
}

bool TfrmTextfeldEdit::storeModulesAndReload(bool reload)
{
    TKVTextbausteine &tb = Textbausteine();
    TextModuleFileResult saved = tb.SaveToFile();
    saved.reportFailure(false); // a file that cannot even be created is told too
    if (!TextModuleMessages::show(saved))
        return false;
    if (reload)
        TextModuleMessages::show(tb.LoadFromFile());
    refreshKnownWords();
    return true;
}

void TfrmTextfeldEdit::moduleButtonRightClick(int index)
{
    const QString caption = TB[index]->text();
    TKVTextbausteine &tb = Textbausteine();
    tb.BereichFilter = columnArea();
    if (TfrmTBEditEx::NewBaustein(this, caption, tb.GetText(caption), tb.BereichFilter, 0, true))
        storeModulesAndReload(true);
}

void TfrmTextfeldEdit::dropOnModuleButton(int index, const QString &selectedText)
{
    if (selectedText.isEmpty())
        return;
    TKVTextbausteine &tb = Textbausteine();
    tb.BereichFilter = columnArea();
    tb.AddBaustein(TB[index]->text(), TKVTextbaustein::withCrLf(selectedText), tb.BereichFilter, 0);
    if (storeModulesAndReload(false))
        kv::ui().beep(); // the confirmation only for a module that is in the file
}

void TfrmTextfeldEdit::saveSelectionAsModule()
{
    const QString selection = TKVTextbaustein::withCrLf(eMemo->textCursor().selectedText());
    if (selection.isEmpty()) {
        kv::ui().messageBox(QStringLiteral("Bitte zunächst den gewünschten Text mit der Maus markieren"));
        return;
    }
    TKVTextbausteine &tb = Textbausteine();
    tb.BereichFilter = columnArea();
    if (TfrmTBEditEx::NewBaustein(this, QString(), selection.trimmed(), tb.BereichFilter, 0, false))
        storeModulesAndReload(true);
}

void TfrmTextfeldEdit::btNameClick()
{
    insertText(kv::Schueler().Vorname + QLatin1Char(' '));
}

void TfrmTextfeldEdit::btTextendezeichenClick()
{
    insertText(m_doc.TextEndeZeichenZ);
}

QStringList TfrmTextfeldEdit::nameMenuCaptions() const
{
    const TKVTextbausteine &tb = Textbausteine();
    const kv::TKVSchueler &s = kv::Schueler();
    return {tb.ReplaceTextvariablen(QStringLiteral("<Schülervornames>")),
            s.Name,
            s.Vorname + QLatin1Char(' ') + s.Name,
            tb.ReplaceTextvariablen(QStringLiteral("<Er/Sie>")),
            tb.ReplaceTextvariablen(QStringLiteral("<Sein/Ihr>")),
            tb.ReplaceTextvariablen(QStringLiteral("<Der Schüler/Die Schülerin>")),
            tb.ReplaceTextvariablen(QStringLiteral("<des Schülers/der Schülerin>")),
            tb.ReplaceTextvariablen(QStringLiteral("<Der Kandidat/Die Kandidatin>")),
            tb.ReplaceTextvariablen(QStringLiteral("<Der zu Beurteilende/Die zu Beurteilende>")),
            tb.ReplaceTextvariablen(QStringLiteral("<Der Kursteilnehmer/Die Kursteilnehmerin>")),
            QStringLiteral("Du"),
            QStringLiteral("Dein")};
}

void TfrmTextfeldEdit::fillNameMenu()
{
    const QStringList captions = nameMenuCaptions();
    const auto actions = pmnuName->actions();
    for (int i = 0; i < actions.size() && i < captions.size(); ++i)
        actions[i]->setText(captions.at(i));
}

void TfrmTextfeldEdit::btTextAlleClick()
{
    HidePicker();
    storeText();
    if (auto *hooks = kv::mainWindowHooks())
        hooks->FillTextColumn(EditCol, QStringLiteral("Textfeld: ") + fieldTitle());
    loadCell();
}

void TfrmTextfeldEdit::btZeugnisDeleteClick()
{
    kv::TaskDialog d;
    d.title = QStringLiteral("Texteingabe");
    d.instruction = QStringLiteral("Möchten Sie den gesamten Text löschen?");
    d.icon = kv::DialogIcon::Warning;
    d.buttons = {{100, QStringLiteral("Löschen")}, {101, QStringLiteral("Abbrechen")}};
    d.defaultButton = 101;
    if (kv::ui().taskDialog(d) != 100)
        return;
    eMemo->clearText();
    eMemo->setFocus();
    TextModified = true;
}

void TfrmTextfeldEdit::btPreviewClick()
{
    HidePicker();
    storeText();
    if (auto *hooks = kv::mainWindowHooks())
        hooks->PrintZeugnis(EditRow);
}

void TfrmTextfeldEdit::btPreviewOtherButton()
{
    auto *hooks = kv::mainWindowHooks();
    if (hooks && hooks->EditZeugnisdaten())
        hooks->PrintZeugnis(EditRow);
}

void TfrmTextfeldEdit::btFormatClick()
{
    m_doc.TextfeldFormatVisible = !m_doc.TextfeldFormatVisible;
    pnTools->setVisible(m_doc.TextfeldFormatVisible);
    layout()->activate();
}

void TfrmTextfeldEdit::btHelpClick()
{
    HidePicker();
    kv::TaskDialog d;
    d.instruction = QStringLiteral("Textbausteine einfügen");
    d.icon = kv::DialogIcon::Information;
    d.content = QStringLiteral(
        "Beim Schreiben des Textes lassen sich als Textbaustein gespeicherte häufig benötigte Formulierungen auf "
        "folgende Arten einfügen:<br><br>(1) Mausklick auf Schalter \"Textbausteine\" und Auswahl aus "
        "Tabelle<br><br>(2) F12-Taste drücken und Kürzel eingeben<br><br>(3) Klick auf die Textbausteinschalter für "
        "6 Hauptbausteine des Faches<br><br>(4) Schalter \"Name\" mit rechter Maustaste anklicken<br><br>(5) "
        "Bausteinkürzel direkt in Text schreiben und sofort #-Taste drücken<br><br>Spezialkürzel zu (5):<br><br>  "
        "v# =  Schülervorname<br>  n# =  Schülernachname<br>  vn# = Vor- und Nachname <br>");
    d.standardButtons = kv::ButtonOk;
    kv::ui().taskDialog(d);
}

void TfrmTextfeldEdit::enterCodes()
{
    HidePicker();
    QString codes;
    QString text;
    if (TfrmTBNummer::EnterKuerzel(this, &codes, &text) && !text.isEmpty())
        insertText(text);
    eMemo->setFocus();
}

void TfrmTextfeldEdit::spellCheck()
{
    const QString before = eMemo->cellText();
    SpellCheckDialog::checkMemo(eMemo, TextFieldSpelling::checker(), this);
    if (eMemo->cellText() != before) {
        eMemo->document()->setModified(true);
        TextModified = true;
    }
    if (m_highlighter)
        m_highlighter->rehighlight();
    eMemo->setFocus();
}

void TfrmTextfeldEdit::spellSettings()
{
    SpellSettingsDialog dlg(TextFieldSpelling::checker(), this);
    if (dlg.Execute() && m_highlighter) {
        m_highlighter->setEnabled(TextFieldSpelling::checkWhileTyping());
        m_highlighter->rehighlight();
    }
}

void TfrmTextfeldEdit::findReplace()
{
    FindReplaceDialog dlg(eMemo, this);
    connect(&dlg, &FindReplaceDialog::textReplaced, this, [this] { TextModified = true; });
    dlg.exec();
}

void TfrmTextfeldEdit::closeEvent(QCloseEvent *event)
{
    // The close box ends the dialog like "Schließen"; Execute stores the text.
    QDialog::closeEvent(event);
}

void TfrmTextfeldEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        btNextClick();
        return;
    case Qt::Key_PageUp:
        btPriorClick();
        return;
    case Qt::Key_F7:
        spellCheck();
        return;
    case Qt::Key_F11:
        btTextbauClick();
        return;
    case Qt::Key_F12:
        enterCodes();
        return;
    case Qt::Key_Escape:
        // Esc closes like "Schließen"; the text is kept.
        accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TfrmTextfeldEdit::eventFilter(QObject *object, QEvent *event)
{
    if (object == eMemo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The window sees these keys before the memo.
        if (key == Qt::Key_PageDown || key == Qt::Key_PageUp || key == Qt::Key_F7 || key == Qt::Key_F11 ||
            key == Qt::Key_F12) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
    }
    if (object == btTextbau &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        // The press is taken so that the release comes back to the button.
        if (event->type() == QEvent::MouseButtonRelease)
            btTextbauRightClick();
        return true;
    }
    if (object == btPreview && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) {
            if (btPreview->rect().contains(mouse->position().toPoint()))
                btPreviewOtherButton();
            return true;
        }
    }
    for (int i = 0; i < 6; ++i) {
        if (object != TB[i])
            continue;
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            moduleButtonRightClick(i);
            return true;
        }
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            const bool fromMemo = drag->source() == eMemo || drag->source() == eMemo->viewport();
            if (fromMemo && drag->mimeData()->hasText())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            const bool fromMemo = drop->source() == eMemo || drop->source() == eMemo->viewport();
            if (fromMemo && drop->mimeData()->hasText()) {
                // Copy, never move: the text stays in the memo.
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                dropOnModuleButton(i, drop->mimeData()->text());
            }
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}

} // namespace kv
