/*
 * Edits the school name lines and the own report header of a grade document in a three-tab dialog,
 * and holds the header as a rich text shown in a paged view. Execute copies the document's names
 * and header file into the widgets, then runs the dialog modally. storeEntries writes the names
 * back and saves the header file, and accept() is reached only after storeEntries succeeds. The
 * toolbar, the format menu and the table buttons act on the view's editor and mark the view edited
 * when the editor reports a change. refreshToolbar mirrors the caret's attributes back into the
 * controls under m_updatingToolbar, so that this mirroring does not apply them again.
 */
#include "reports/fZeugniskopf.h"

#include "base/AtomicFile.h"
#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "reports/FormDownload.h"
#include "reports/FormTree.h"
#include "reports/KVWPTTable.h"
#include "reports/ReportHeaderFiles.h"
#include "reports/fPreviewZeugnis.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"
#include "wp/view/WpPagedView.h"
#include "wp/view/WpPictureCommands.h"
#include "wp/view/WpPictureSelection.h"
#include "wp/view/WpRuler.h"
#include "wp/view/WpTableCommands.h"
#include "wp/view/WpVerticalRuler.h"
#include "wp/view/dialogs/WpBorderDialog.h"
#include "wp/view/dialogs/WpColorCombo.h"
#include "wp/view/dialogs/WpDialogSupport.h"
#include "wp/view/dialogs/WpFontDialog.h"
#include "wp/view/dialogs/WpParagraphDialog.h"
#include "wp/view/dialogs/WpSymbolDialog.h"
#include "wp/view/dialogs/WpTabsDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace kv {

using namespace kv::wp;

namespace {

// Word-wrapped label that always shows its text literally, never as rich text.
QLabel *textLabel(const QString &text)
{
    auto *l = new QLabel(text);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Bold heading at 1.3 times the default point size; for example, 9 pt becomes 11.7 pt.
QLabel *titleLabel(const QString &text)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    l->setFont(f);
    return l;
}

// SP_CustomBase serves as "no icon", so the button shows only its text; with a real icon, an empty
// text gives an icon-only button, and any other text appears beside the icon.
QToolButton *tool(const char *name, const QString &text, const QString &hint,
                  QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto *b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    if (icon != QStyle::SP_CustomBase) {
        b->setIcon(b->style()->standardIcon(icon));
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
    return b;
}

// Checkable buttons act as toggles whose toggled signal applies a style; the others react to
// clicks only.
QToolButton *styleButton(const QString &text, const QString &hint, bool checkable = true)
{
    auto *b = new QToolButton;
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setMinimumWidth(24);
    return b;
}

// Recursive: a list counts as empty when no paragraph in it, and none in any nested child list,
// holds a character; an empty list is empty.
bool paragraphsEmpty(const std::vector<WpParagraph> &list)
{
    for (const WpParagraph &p : list)
        if (!p.chars.empty() || !paragraphsEmpty(p.children))
            return false;
    return true;
}

} // namespace

TfrmZeugniskopf::TfrmZeugniskopf(GradeDocument &doc, QWidget *parent) : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("frmZeugniskopf"));
    setWindowTitle(QStringLiteral("Zeugniskopf bearbeiten"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    setMinimumSize(640, 400);
    resize(860, 640);

    auto *root = new QVBoxLayout(this);
    pgc = new QTabWidget;
    pgc->setObjectName(QStringLiteral("pgc"));
    // The build functions create the members that the connects below use (wpt, cbMusterkopf and
    // the file buttons), so they must run first.
    tbsStandardkopf = buildStandardTab();
    tbsKopfZOZ = buildZozTab();
    tbsKopfFR3 = buildFr3Tab();
    pgc->addTab(tbsStandardkopf, QStringLiteral("Standardkopf"));
    pgc->addTab(tbsKopfZOZ, QStringLiteral("Eigener Kopf ZOZ"));
    pgc->addTab(tbsKopfFR3, QStringLiteral("Eigener Kopf  FR3"));
    root->addWidget(pgc, 1);

    auto *bottom = new QHBoxLayout;
    btHelp = tool("btHelp", QString(), QStringLiteral("Hilfe"), QStyle::SP_MessageBoxQuestion);
    btKopfDelete = tool("btKopfDelete", QString(), QStringLiteral("Zeugniskopf löschen"), QStyle::SP_TrashIcon);
    btPreview =
        tool("btPreview", QStringLiteral(" Vorschau"), QStringLiteral("Druckvorschau des Kopfes im Formular anzeigen"),
             QStyle::SP_FileDialogContentsView);
    btSave = new QPushButton(QStringLiteral("Speichern"));
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setToolTip(QStringLiteral("Einstellungen zum Zeugniskopf zur Anwendung im Programm speichern"));
    btSave->setAutoDefault(false);
    btClose = new QPushButton(QStringLiteral("Abbrechen"));
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setAutoDefault(false);
    bottom->addWidget(btHelp);
    bottom->addWidget(btKopfDelete);
    bottom->addStretch(1);
    bottom->addWidget(btPreview);
    bottom->addWidget(btSave);
    bottom->addWidget(btClose);
    root->addLayout(bottom);

    // pmnuFormat must exist before the context-menu handler or btFormatClick can open it.
    buildFormatMenu();

    m_rt.showFieldMarkers = true;
    // Every tab change goes through pgcChange, which also writes the header choice into the
    // document.
    connect(pgc, &QTabWidget::currentChanged, this, [this](int) { pgcChange(); });
    connect(btSave, &QPushButton::clicked, this, &TfrmZeugniskopf::btSaveClick);
    connect(btClose, &QPushButton::clicked, this, &TfrmZeugniskopf::btCloseClick);
    connect(btKopfDelete, &QToolButton::clicked, this, &TfrmZeugniskopf::btKopfDeleteClick);
    connect(btPreview, &QToolButton::clicked, this, &TfrmZeugniskopf::btPreviewClick);
    connect(btHelp, &QToolButton::clicked, this, &TfrmZeugniskopf::btHelpClick);
    // activated fires only on a user choice, so the setCurrentIndex(0) in FillMusterkopf loads no
    // pattern.
    connect(cbMusterkopf, &QComboBox::activated, this, &TfrmZeugniskopf::cbMusterkopfChange);
    connect(btKopfOpen, &QToolButton::clicked, this, &TfrmZeugniskopf::btKopfOpenClick);
    connect(btKopfSaveAs, &QToolButton::clicked, this, &TfrmZeugniskopf::btKopfSaveAsClick);
    connect(btFormat, &QToolButton::clicked, this, &TfrmZeugniskopf::btFormatClick);
    connect(btDownload, &QToolButton::clicked, this, &TfrmZeugniskopf::btDownloadClick);
    // Each caret move syncs the toolbar with the attributes at the new position.
    connect(wpt, &WpPagedView::caretMoved, this, &TfrmZeugniskopf::refreshToolbar);
    // the scroll area hands the viewport's context-menu events to itself, so the policy is set on the view; the
    // position comes in viewport coordinates (the rulers lie outside the viewport)
    wpt->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(wpt, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // When popupPictureMenu returns false, the format menu opens at the click point, mapped
        // from viewport to screen coordinates.
        if (!WpPictureCommands::popupPictureMenu(*wpt, pos))
            pmnuFormat->popup(wpt->viewport()->mapToGlobal(pos));
    });
}

TfrmZeugniskopf::~TfrmZeugniskopf() = default;

QWidget *TfrmZeugniskopf::buildStandardTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsStandardkopf"));
    auto *l = new QVBoxLayout(page);
    l->addWidget(titleLabel(QStringLiteral("Standard-Zeugniskopf")));
    l->addWidget(textLabel(QStringLiteral(
        "Viele der mitgelieferten Zeugnisformulare enthalten einen Standardzeugniskopf mit dem einfachen Schulnamen. "
        "Tragen Sie hier den genauen Schulnamen ein, der in der Kopfzeile erscheinen soll..\n\nFalls Sie erweiterten "
        "Zeugniskopf mit Schullogo oder Wappen verwenden möchten, verwenden Sie stattdessen die Einstellung \"Eigener "
        "Kopf\" auf der nächsten Seite.")));
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 12, 0, 12);
    // Shared factory for the three school name edits, each with its object name and a minimum
    // width of 420.
    auto edit = [](const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(420);
        return e;
    };
    eSchulname1 = edit("eSchulname1");
    eSchulname2 = edit("eSchulname2");
    eSchulname3 = edit("eSchulname3");
    form->addRow(QStringLiteral("Schulname 1"), eSchulname1);
    form->addRow(QStringLiteral("Schulname 2"), eSchulname2);
    form->addRow(QStringLiteral("Schulname 3 *"), eSchulname3);
    l->addLayout(form);
    l->addWidget(textLabel(QStringLiteral("* Zeile 3 nicht in allen Musterformularen vorgesehen")));
    l->addSpacing(12);
    l->addWidget(textLabel(QStringLiteral(
        "Wenn Sie eigene Formulare erstellen, können Sie den Kopf auch individuell direkt in die Formulare einfügen "
        "und brauchen dann die Angaben in diesem Fenster nicht zu beachten. Belassen Sie in diesem Fall die "
        "Programmeinstellung ebenfalls auf \"Standardkopf\".")));
    l->addStretch(1);
    return page;
}

QWidget *TfrmZeugniskopf::buildZozTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsKopfZOZ"));
    auto *l = new QVBoxLayout(page);
    l->addWidget(titleLabel(QStringLiteral("Eigener Zeugniskopf    (ZOZ-Formulare)")));
    auto *intro = new QHBoxLayout;
    intro->addWidget(
        textLabel(QStringLiteral(
            "Hier können Sie einen eigenen Zeugniskopf mit Schulname, Logo oder Wappen erstellen, der anstelle des "
            "Standardkopfes in die Zeugnisformulare eingefügt wird. (nur für Formulare vom Typ ZOZ, Dateiendung "
            "*.zoz)\n"
            "Im Textsfeld stehen die üblichen Textverarbeitungsfunktionen zur Verfügung (Über die rechte Maustaste "
            "lässt "
            "sich ein Menü mit zusätzlichen Funktionen einblenden).")),
        1);
    auto *symbol = new QLabel;
    symbol->setPixmap(FormTree::icon(FormTree::Picture::Form).pixmap(16, 16));
    intro->addWidget(symbol);
    intro->addWidget(new QLabel(QStringLiteral("(weißes Symbol)")));
    l->addLayout(intro);

    auto *files = new QHBoxLayout;
    btKopfSaveAs = tool("btKopfSaveAs", QString(),
                        QStringLiteral("Zeugniskopf in Zeugniskopfdatei speichern\n\n(zum Austausch oder zur "
                                       "Verwendung in anderen Programmen)"),
                        QStyle::SP_DialogSaveButton);
    btKopfOpen = tool("btKopfOpen", QString(), QStringLiteral("Zeugniskopf aus Zeugniskopfdatei laden"),
                      QStyle::SP_DialogOpenButton);
    btFormat = tool("btFormat", QStringLiteral("Format"), QStringLiteral("Formatierungsfunktionen aufrufen"));
    btDownload = tool("btDownload", QString(), QStringLiteral("Download Zeugniskopf und Zeugnisformulare"),
                      QStyle::SP_ArrowDown);
    cbMusterkopf = new QComboBox;
    cbMusterkopf->setObjectName(QStringLiteral("cbMusterkopf"));
    cbMusterkopf->setToolTip(QStringLiteral("Zeugniskopf-Muster auswählen"));
    cbMusterkopf->setMaxVisibleItems(20);
    cbMusterkopf->setMinimumContentsLength(28);
    files->addWidget(btKopfSaveAs);
    files->addWidget(btKopfOpen);
    files->addWidget(btFormat);
    files->addWidget(btDownload);
    files->addSpacing(12);
    files->addWidget(new QLabel(QStringLiteral("Muster: ")));
    files->addWidget(cbMusterkopf);
    files->addStretch(1);
    l->addLayout(files);
    l->addWidget(buildToolbar());

    // The view shows m_rt, the rich text that LoadKopf, clearView and storeEntries work on.
    wpt = new WpPagedView(&m_rt, page);
    wpt->setObjectName(QStringLiteral("wpt"));
    wpt->setZoomMode(WpPagedView::ZoomMode::PageWidth);
    // as in the form editor: rulers, dotted table grid lines and formatting marks, all on screen only
    WpRuler::attach(wpt)->setObjectName(QStringLiteral("wpRuler"));
    WpVerticalRuler::attach(wpt)->setObjectName(QStringLiteral("wpVerticalRuler"));
    wpt->setShowTableGridLines(true);
    wpt->setShowFormattingMarks(true);
    // a logo or coat of arms keeps its proportions when its handles resize it
    wpt->pictureSelection().setAlwaysKeepRatio(true);
    l->addWidget(wpt, 1);
    return page;
}

QWidget *TfrmZeugniskopf::buildToolbar()
{
    auto *bar = new QWidget;
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    cbFont = new QComboBox;
    cbFont->setObjectName(QStringLiteral("cbFont"));
    QStringList fonts;
    // Only scalable, non-private families are listed; because the box is editable, other names can
    // be typed, and its handler applies them as typed.
    for (const QString &family : QFontDatabase::families())
        if (QFontDatabase::isScalable(family) && !QFontDatabase::isPrivateFamily(family))
            fonts << family;
    cbFont->addItems(fonts);
    cbFont->setEditable(true);
    cbFont->setMinimumContentsLength(14);
    cbSize = new QComboBox;
    cbSize->setObjectName(QStringLiteral("cbSize"));
    // The listed sizes span 6 to 96, the same range the size handler accepts; any typed value
    // inside that range is also taken.
    for (int s : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 96})
        cbSize->addItem(QString::number(s));
    cbSize->setEditable(true);
    cbColor = new dialogs::WpColorCombo(dialogs::ColorAutomatic, QStringLiteral("Automatisch"));
    cbColor->setObjectName(QStringLiteral("cbColor"));
    btBold = styleButton(QStringLiteral("F"), QStringLiteral("Fett"));
    QFont bf = btBold->font();
    bf.setBold(true);
    btBold->setFont(bf);
    btItalic = styleButton(QStringLiteral("K"), QStringLiteral("Kursiv"));
    QFont itf = btItalic->font();
    itf.setItalic(true);
    btItalic->setFont(itf);
    btUnderline = styleButton(QStringLiteral("U"), QStringLiteral("Unterstrichen"));
    QFont uf = btUnderline->font();
    uf.setUnderline(true);
    btUnderline->setFont(uf);
    btSuper = styleButton(QStringLiteral("x²"), QStringLiteral("Hochgestellt"));
    h->addWidget(cbFont);
    h->addWidget(cbSize);
    h->addWidget(cbColor);
    h->addSpacing(6);
    for (QToolButton *b : {btBold, btItalic, btUnderline, btSuper})
        h->addWidget(b);
    h->addSpacing(6);
    // Each pair holds a tooltip and the value passed to applyAlignment; alignText supplies the
    // button text at the same index, so both arrays must keep the same order and the same length
    // of four.
    const std::pair<const char *, int> aligns[] = {
        {"Linksbündig", 0}, {"Rechtsbündig", 2}, {"Blocksatz", 3}, {"Zentriert", 1}};
    const char *alignText[] = {"≡◂", "▸≡", "≡", "≡·"};
    int i = 0;
    for (const auto &[hint, value] : aligns) {
        QToolButton *b = styleButton(QString::fromUtf8(alignText[i++]), QString::fromUtf8(hint), false);
        // The init-capture copies the value, so each button keeps its own alignment.
        connect(b, &QToolButton::clicked, this, [this, value = value] { applyAlignment(value); });
        h->addWidget(b);
    }
    h->addSpacing(6);
    QToolButton *zoomIn = styleButton(QStringLiteral("+"), QStringLiteral("Vergrößern"), false);
    QToolButton *zoomOut = styleButton(QStringLiteral("−"), QStringLiteral("Verkleinern"), false);
    QToolButton *undo = styleButton(QStringLiteral("↶"), QStringLiteral("Rückgängig"), false);
    h->addWidget(zoomIn);
    h->addWidget(zoomOut);
    h->addWidget(undo);
    h->addSpacing(6);
    // Each entry holds the button text, the tooltip and the command; tableCommand handles
    // InsertTable through a dialog and all others through WpTableCommands::apply.
    const std::tuple<const char *, const char *, WpTableCommands::Command> tableCommands[] = {
        {"⊞", "Tabelle einfügen", WpTableCommands::InsertTable},
        {"+≡", "Zeile einfügen", WpTableCommands::InsertRow},
        {"−≡", "Zeile löschen", WpTableCommands::DeleteRow},
        {"+‖", "Spalte einfügen", WpTableCommands::InsertColumn},
        {"−‖", "Spalte löschen", WpTableCommands::DeleteColumn},
        {"⊟", "Zellen teilen", WpTableCommands::SplitCells},
        {"⊏⊐", "Zellen verbinden", WpTableCommands::MergeCells},
    };
    for (const auto &[text, hint, command] : tableCommands) {
        QToolButton *b = styleButton(QString::fromUtf8(text), QString::fromUtf8(hint), false);
        connect(b, &QToolButton::clicked, this, [this, command = command] { tableCommand(command); });
        h->addWidget(b);
    }
    h->addStretch(1);

    // Zoom changes in steps of ten percent within limits: a factor of 1.0 becomes 110, and the
    // value never exceeds 400; zooming out stops at 20, so 0.25 gives 20 rather than 15.
    connect(zoomIn, &QToolButton::clicked, this,
            [this] { wpt->setZoom(qMin(400, int(wpt->zoomFactor() * 100 + 10))); });
    connect(zoomOut, &QToolButton::clicked, this,
            [this] { wpt->setZoom(qMax(20, int(wpt->zoomFactor() * 100 - 10))); });
    connect(undo, &QToolButton::clicked, this, [this] { wpt->undo(); });
    // These toggles also fire when refreshToolbar calls setChecked; applyCharacterStyle ignores
    // them then.
    connect(btBold, &QToolButton::toggled, this, [this](bool on) { applyCharacterStyle(afsBold, on); });
    connect(btItalic, &QToolButton::toggled, this, [this](bool on) { applyCharacterStyle(afsItalic, on); });
    connect(btUnderline, &QToolButton::toggled, this, [this](bool on) { applyCharacterStyle(afsUnderline, on); });
    connect(btSuper, &QToolButton::toggled, this, [this](bool on) { applyCharacterStyle(afsSuper, on); });
    connect(cbFont, &QComboBox::activated, this, [this](int) {
        // Skipped during refreshToolbar updates and for blank text; otherwise the trimmed family
        // name goes to the editor as the character font.
        if (m_updatingToolbar || cbFont->currentText().trimmed().isEmpty())
            return;
        WpAttributeSet set;
        set.setText(CharFont, cbFont->currentText().trimmed());
        if (wpt->editor().setCharacterAttributes(set))
            wpt->edited();
        wpt->setFocus();
    });
    // Items at index listedSizes and above were added by typing, because an editable box appends
    // typed entries by default; the handler removes such an entry when it refuses the value.
    const int listedSizes = cbSize->count();
    connect(cbSize, &QComboBox::activated, this, [this, listedSizes](int index) {
        // m_sizeRefused blocks re-entry while a refused value waits for its deferred reset, for
        // example when removing the entry shifts the current index.
        if (m_updatingToolbar || m_sizeRefused)
            return;
        bool ok = false;
        // A German comma is accepted: "10,5" reads as 10.5 and is stored as qRound(10.5 * 100) =
        // 1050 in CharFontSize; "5" or "120" is refused.
        const double size = cbSize->currentText().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || size < 6 || size > 96) {
            // a size typed wrongly is named and taken back once the typing has ended (until then the box offers the
            // entry that took the place of the removed one): the box shows the size of the text again, as its
            // current entry, so that leaving the box does not choose another one
            m_sizeRefused = true;
            if (index >= listedSizes)
                cbSize->removeItem(index);
            // Deferred to the event loop, so the message opens only after the combo box has
            // finished its activation. refreshToolbar then writes the caret's size as text, and
            // the matching list item becomes current under the update flag, so that no activation
            // applies it.
            QTimer::singleShot(0, this, [this] {
                ui().messageBox(QStringLiteral("Bitte geben Sie einen Schriftgrad zwischen 6 und 96 Punkt ein."));
                refreshToolbar();
                m_updatingToolbar = true;
                if (const int shown = cbSize->findText(cbSize->currentText()); shown >= 0)
                    cbSize->setCurrentIndex(shown);
                m_updatingToolbar = false;
                m_sizeRefused = false;
            });
            return;
        }
        WpAttributeSet set;
        set.set(CharFontSize, qRound(size * 100));
        if (wpt->editor().setCharacterAttributes(set))
            wpt->edited();
        wpt->setFocus();
    });
    connect(cbColor, &QComboBox::activated, this, [this](int) {
        // Skipped during refreshToolbar updates or when the chosen entry has no color value;
        // otherwise the value is stored as a signed CharColor.
        const std::optional<quint32> value = cbColor->colorValue();
        if (m_updatingToolbar || !value)
            return;
        WpAttributeSet set;
        set.set(CharColor, qint32(*value));
        if (wpt->editor().setCharacterAttributes(set))
            wpt->edited();
        wpt->setFocus();
    });
    return bar;
}

QWidget *TfrmZeugniskopf::buildFr3Tab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsKopfFR3"));
    auto *l = new QVBoxLayout(page);
    auto *head = new QHBoxLayout;
    head->addWidget(titleLabel(QStringLiteral("Eigener Zeugniskopf    (FR3-Formulare)")), 1);
    auto *symbol = new QLabel;
    symbol->setPixmap(FormTree::icon(FormTree::Picture::Template).pixmap(16, 16));
    head->addWidget(symbol);
    head->addWidget(new QLabel(QStringLiteral("(grünes Symbol)")));
    l->addLayout(head);
    l->addWidget(textLabel(QStringLiteral(
        "Bei Zeugnisformularen vom Typ FR3 (Dateiendung *.fr3) wird der Kopf nicht getrennt von den Formularen "
        "gespeichert.\n\nBei diesem Typ können Sie eigene Formulare erstellen, bei denen ein eigener Zeugniskopf mit "
        "Schullogo oder Wappen direkt in das jeweilige Formular einfügt ist.\n\nVerwenden Sie zum Bearbeiten von "
        "Formularen den im Programm eingebauten FastReport Formular-Designer.\n\n(Menüpunkt  \"Bearbeiten>Formulare "
        "anpassen>Zeugnisformulare bearbeiten\")\n\n\n\nEigene Formulare können unter einem eigenen Dateinamen "
        "(Dateiendung *.fr3) im Formularordner des Programms gespeichert werden und erscheinen dann automatisch in "
        "der Formularauswahl.\n\nBei der Auswahl eines FR3-Formulars kann immer die Einstellung \"Standardkopf\" "
        "angekreuzt werden.")));
    l->addStretch(1);
    return page;
}

void TfrmZeugniskopf::buildFormatMenu()
{
    pmnuFormat = new QMenu(this);
    pmnuFormat->setObjectName(QStringLiteral("pmnuFormat"));
    // The item values are the fmt constants that mnuAbsatzClick dispatches on.
    const std::pair<const char *, int> items[] = {
        {"Zeichen-Format", fmtZeichen}, {"Absatz-Format", fmtAbsatz}, {"Tabelleneigenschaften", fmtTabelle},
        {"Rahmen", fmtRahmen},          {"Tabulator", fmtTabulator},  {"Symbol einfügen", fmtSymbol},
    };
    for (const auto &[text, item] : items) {
        QAction *a = pmnuFormat->addAction(QString::fromUtf8(text));
        connect(a, &QAction::triggered, this, [this, item = item] { mnuAbsatzClick(item); });
    }
    QMenu *pictures = pmnuFormat->addMenu(QStringLiteral("Bild einfügen"));
    connect(pictures->addAction(QStringLiteral("an Cursorposition in Text...")), &QAction::triggered, this,
            [this] { insertPictureClick(false); });
    connect(pictures->addAction(QStringLiteral("frei verschiebbar auf Seite...")), &QAction::triggered, this,
            [this] { insertPictureClick(true); });
    connect(pictures->addAction(QStringLiteral("Hintergrundbild (Wasserzeichen)")), &QAction::triggered, this,
            &TfrmZeugniskopf::HintergrundbildWasserzeichen1Click);
}

void TfrmZeugniskopf::setDefaultPage()
{
    // The page used for every new or cleared header: fixed paper width and height, equal left and
    // right margins and no top margin; the bottom margin is not set here.
    WpPageFormat &f = m_rt.document().pageFormat;
    f.paperWidth = 11906;
    f.paperHeight = 16838;
    f.marginLeft = 1134;
    f.marginRight = 1134;
    f.marginTop = 0;
}

void TfrmZeugniskopf::clearView()
{
    // The default page is set before reformat so that the layout uses it; the view is then
    // repainted and the toolbar synced.
    m_rt.clear();
    setDefaultPage();
    m_rt.reformat();
    wpt->refresh();
    refreshToolbar();
}

bool TfrmZeugniskopf::Execute()
{
    setWindowTitle(QStringLiteral("Zeugniskopf bearbeiten"));
    eSchulname1->setText(m_doc.Schulname1);
    eSchulname2->setText(m_doc.Schulname2);
    eSchulname3->setText(m_doc.Schulname3);
    {
        // The blocker keeps setCurrentWidget from running pgcChange, so the visibility of the
        // delete button is set directly below instead.
        const QSignalBlocker block(pgc);
        pgc->setCurrentWidget(m_doc.EigenerZeugniskopf ? tbsKopfZOZ : tbsStandardkopf);
    }
    btKopfDelete->setVisible(pgc->currentWidget() == tbsKopfZOZ);
    // Only the Standard or ZOZ tab can be current at this point, so preview and save are always
    // shown.
    btPreview->setVisible(true);
    btSave->setVisible(true);
    FillMusterkopf();
    // The view is cleared before loading, so a ZeugniskopfDatei that is not an existing file
    // leaves an empty header on the default page.
    clearView();
    wpt->setZoomMode(WpPagedView::ZoomMode::PageWidth);
    if (QFileInfo(m_doc.ZeugniskopfDatei).isFile())
        LoadKopf(m_doc.ZeugniskopfDatei);
    // Both file dialogs start in the data folder on each run; the open and save-as buttons then
    // move each one to the folder last used.
    m_openDir = Prog().DataDir();
    m_saveDir = Prog().DataDir();
    // The result is true only through btSaveClick, that is, after storeEntries has succeeded.
    return exec() == QDialog::Accepted;
}

void TfrmZeugniskopf::FillMusterkopf()
{
    cbMusterkopf->clear();
    cbMusterkopf->addItems(ReportHeaderFiles::patternList(Prog().ProgramDir()));
    // Index 0 is made current, and cbMusterkopfChange ignores index 0, so refilling the list never
    // loads a pattern.
    cbMusterkopf->setCurrentIndex(0);
}

void TfrmZeugniskopf::LoadKopf(const QString &FileName)
{
    // A path that is not an existing file leaves the current text untouched.
    if (!QFileInfo(FileName).isFile())
        return;
    m_rt.clear();
    QString error;
    // A failed load shows its error text; a successful one may still report lost content, which
    // appears as a warning. In both cases the text then counts as unmodified.
    if (!m_rt.loadFromFile(FileName, QStringLiteral("AUTO"), &error))
        ui().messageBox(error);
    else if (const QString lost = m_rt.loadWarningText(); !lost.isEmpty())
        ui().messageBox(lost, ui().productName(), ButtonOk, DialogIcon::Warning);
    m_rt.modified = false;
    wpt->refresh();
    wpt->setFocus();
    refreshToolbar();
}

void TfrmZeugniskopf::pgcChange()
{
    QWidget *page = pgc->currentWidget();
    btKopfDelete->setVisible(page == tbsKopfZOZ);
    // The header choice goes into the document at once on every tab change, not only on save; the
    // FR3 tab counts as no own header, and it hides preview and save because it has nothing to
    // store.
    m_doc.EigenerZeugniskopf = page == tbsKopfZOZ;
    btPreview->setVisible(page != tbsKopfFR3);
    btSave->setVisible(page != tbsKopfFR3);
}

bool TfrmZeugniskopf::documentEmpty() const
{
    // Empty when neither the body nor the paragraphs of any element hold a character, for example
    // a header reduced to blank paragraphs.
    const WpDocument &d = m_rt.document();
    if (!paragraphsEmpty(d.body))
        return false;
    for (const WpElement &e : d.elements)
        if (!paragraphsEmpty(e.paragraphs))
            return false;
    return true;
}

bool TfrmZeugniskopf::storeEntries()
{
    // The names are always taken over; an empty header returns success here without writing, so
    // the header file on disk stays as it was.
    m_doc.Schulname1 = eSchulname1->text();
    m_doc.Schulname2 = eSchulname2->text();
    m_doc.Schulname3 = eSchulname3->text();
    if (documentEmpty())
        return true;
    // Serialised once in the native format; these same bytes are compared and saved below.
    const QByteArray bytes = m_rt.saveToBytes(QStringLiteral("WPTOOLS"));
    // a header stored as it stands is not written again: its backup would become the same header, and the
    // header before it (the teacher's own, kept when a form collection installed another one) would be gone
    if (QFileInfo(m_doc.ZeugniskopfDatei).isFile()) {
        WpRichText stored;
        // The stored file is loaded and serialised again the same way, so the comparison is
        // between what this code would write, not between raw file bytes.
        if (stored.loadFromFile(m_doc.ZeugniskopfDatei, QStringLiteral("AUTO")) &&
            stored.saveToBytes(QStringLiteral("WPTOOLS")) == bytes) {
            m_rt.modified = false;
            return true;
        }
    }
    QString error;
    // On failure the dialog stays open, and the text stays marked as modified.
    if (!ReportHeaderFiles::save(bytes, m_doc.ZeugniskopfDatei, &error)) {
        ui().messageBox(QStringLiteral("Der Zeugniskopf konnte nicht gespeichert werden.\n") + error);
        return false;
    }
    m_rt.modified = false;
    return true;
}

void TfrmZeugniskopf::btSaveClick()
{
    if (storeEntries())
        accept();
}

void TfrmZeugniskopf::btCloseClick()
{
    // "Abbrechen" keeps the entries like "Speichern"; only the close box leaves without storing
    btSaveClick();
}

void TfrmZeugniskopf::keyPressEvent(QKeyEvent *event)
{
    // Esc is the key of "Abbrechen", which stores the entries; only the close box leaves without storing
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btCloseClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmZeugniskopf::btKopfDeleteClick()
{
    // Only empties the view and resets the page; no file is touched here.
    clearView();
}

void TfrmZeugniskopf::cbMusterkopfChange(int index)
{
    // Index 0 loads nothing; every other entry names a file in the pattern folder, joined to the
    // folder with '/'.
    if (index >= 1)
        LoadKopf(ReportHeaderFiles::patternFolder(Prog().ProgramDir()) + QLatin1Char('/') +
                 cbMusterkopf->itemText(index));
}

void TfrmZeugniskopf::btKopfOpenClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Zeugniskopfdatei öffnen");
    request.filter = QStringLiteral("Zeugniskopfdatei (*.skv)|*.skv");
    request.filterIndex = 1;
    request.initialDir = m_openDir;
    request.fileName = QStringLiteral("*.skv");
    request.defaultSuffix = QStringLiteral("skv");
    request.fileMustExist = true;
    const QString file = ui().openFileName(request);
    if (file.isEmpty())
        return;
    // clearView resets the page and the toolbar before loading; LoadKopf reports its own errors,
    // and the folder is remembered even after a failed load.
    clearView();
    LoadKopf(file);
    m_openDir = QFileInfo(file).absolutePath();
}

void TfrmZeugniskopf::btKopfSaveAsClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Zeugniskopfdatei speichern unter");
    request.filter = QStringLiteral("Zeugniskopfdatei (*.skv)|*.skv");
    request.filterIndex = 1;
    request.initialDir = m_saveDir;
    request.fileName = QStringLiteral("Zeugniskopf.skv");
    request.defaultSuffix = QStringLiteral("skv");
    request.overwritePrompt = true;
    const QString file = ui().saveFileName(request);
    if (file.isEmpty())
        return;
    // a header file is always a native document, whatever extension was typed (".txt" or ".rtf" would lose
    // pictures and fields, and the merge reads the file as a native document)
    QString reason;
    if (!saveAtomically(file, m_rt.saveToBytes(QStringLiteral("WPTOOLS")), &reason)) {
        ui().messageBox(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: %2")
                            .arg(QDir::toNativeSeparators(file), reason));
        return;
    }
    // The pattern list is refilled, which also sets it back to its first entry.
    m_saveDir = QFileInfo(file).absolutePath();
    FillMusterkopf();
}

void TfrmZeugniskopf::btFormatClick()
{
    // Opens at the fixed point (20, 200) in dialog coordinates, whatever the position of the
    // button.
    pmnuFormat->popup(mapToGlobal(QPoint(20, 200)));
}

void TfrmZeugniskopf::mnuAbsatzClick(int item)
{
    WpEditor &editor = wpt->editor();
    // Collects whether the editor reported an edit; the table properties case never sets it.
    bool changed = false;
    switch (item) {
    case fmtZeichen: {
        WpAttributeSet changes;
        if (WpFontDialog::edit(this, editor.characterAttributes(), &changes) && !changes.isEmpty())
            changed = editor.setCharacterAttributes(changes);
        break;
    }
    case fmtAbsatz: {
        WpAttributeSet changes;
        if (WpParagraphDialog::edit(this, editor.paragraphAttributes(), &changes) && !changes.isEmpty())
            changed = editor.setParagraphAttributes(changes);
        break;
    }
    case fmtTabelle:
        EditTabelleneigenschaften(m_rt, editor, this);
        break;
    case fmtRahmen: {
        WpAttributeSet changes;
        if (WpBorderDialog::edit(this, editor.paragraphAttributes(), &changes) && !changes.isEmpty())
            changed = editor.setParagraphAttributes(changes);
        break;
    }
    case fmtTabulator: {
        std::vector<WpTabStop> tabs = editor.paragraphAttributes().tabs();
        if (WpTabsDialog::edit(this, &tabs)) {
            WpAttributeSet set;
            // The set carries only the edited tab list.
            set.tabs() = tabs;
            changed = editor.setParagraphAttributes(set, {}, true);
        }
        break;
    }
    case fmtSymbol: {
        WpSymbolChoice choice;
        // The dialog starts from the caret's font name, and the chosen character is inserted with
        // the font name the dialog returns.
        if (WpSymbolDialog::edit(this, editor.characterAttributes().fontName(), &choice))
            changed = editor.insertSymbol(choice.character.unicode(), choice.fontName);
        break;
    }
    default:
        // Unknown items return before the reformat and edited() below.
        return;
    }
    // Every handled item reformats and calls edited(changed), even when its dialog was cancelled.
    m_rt.reformat();
    wpt->edited(changed);
    refreshToolbar();
}

void TfrmZeugniskopf::insertPictureClick(bool floating)
{
    FileDialogRequest request;
    request.title = QStringLiteral("Bild einfügen");
    request.filter = WpPictureCommands::filter();
    // The picture dialog starts in the folder of the last opened header file; cancelling inserts
    // nothing.
    request.initialDir = m_openDir;
    const QString file = ui().openFileName(request);
    if (!file.isEmpty())
        insertPicture(file, floating);
}

bool TfrmZeugniskopf::insertPicture(const QString &fileName, bool floating)
{
    // a logo placed freely stays beside its paragraph, so that it keeps its place when the header is put
    // above a form
    return WpPictureCommands::insertFile(
        *wpt, fileName, floating ? WpPictures::Placement::BesideParagraph : WpPictures::Placement::InText);
}

void TfrmZeugniskopf::HintergrundbildWasserzeichen1Click()
{
    TaskDialog dlg;
    dlg.title = ui().productName();
    dlg.icon = DialogIcon::Information;
    dlg.instruction = QStringLiteral("Hinweis: Bilder einfügen");
    dlg.content = QStringLiteral(
        "Anstelle der fest in den Kopf eingefügten und mit jedem einzelnen Zeugnis gespeicherten Bilder, lassen sich "
        "Grafikdateien auch als Hintergrundbilder einrichten, die nur beim Druck hinzugefügt werden.<br><br>Mit "
        "Hintergrundbildern lassen sich auch Wasserzeichen realisieren, die hinter das gesamte Formular gedruckt "
        "werden (z.B. Wappen)<br><br>Hintergrundbilder werden jeweils mit dem speziellen Zeugnisformular verknüpft. "
        "Die Einrichtung ist im Formularbearbeitungsfenster möglich.<br><br>(Formulare "
        "bearbeiten>Einfügen>Bild>Hintergrundbild\")");
    dlg.standardButtons = ButtonOk;
    ui().taskDialog(dlg);
}

void TfrmZeugniskopf::btHelpClick()
{
    TaskDialog dlg;
    dlg.title = ui().productName();
    dlg.icon = DialogIcon::Information;
    dlg.instruction = QStringLiteral("Hinweis");
    dlg.content = QStringLiteral(
        "Beim Standardkopf trägt das Programm den Schulnamen in die Datenfelder mit den folgenden Feldnamen ein, "
        "soweit diese im ausgewählten Formular vorhanden sind.<br><br>schulname1@schule<br>schulname2@schule<br>"
        "schulname3@schule<br><br>Beim Eigenen Zeugniskopf wird dieser als Kopfzeile auf der ersten Formularseite "
        "eingefügt.");
    dlg.standardButtons = ButtonOk;
    ui().taskDialog(dlg);
}

void TfrmZeugniskopf::btPreviewClick()
{
    // The preview opens only after storeEntries succeeds, so it shows the names and header as just
    // stored, in the document's form.
    if (!storeEntries())
        return;
    TfrmPreviewZeugnis preview(m_doc, this);
    preview.PreviewZeugnis(QStringLiteral("Zeugnis"), m_doc.Zeugnisformular, nullptr);
}

void TfrmZeugniskopf::btDownloadClick()
{
    FormDownload::run(this);
    // The download may replace the header file, so the view is rebuilt from the file if it exists.
    clearView();
    if (QFileInfo(m_doc.ZeugniskopfDatei).isFile())
        LoadKopf(m_doc.ZeugniskopfDatei);
}

void TfrmZeugniskopf::applyCharacterStyle(int bit, bool on)
{
    // Ignored while refreshToolbar sets the check states.
    if (m_updatingToolbar)
        return;
    WpAttributeSet set;
    // The mask names the one style bit touched, and CharStyleON gives its new state: turning bold
    // off sends mask afsBold with ON 0, so italic and the other styles stay as they are.
    set.set(CharStyleMask, bit);
    set.set(CharStyleON, on ? bit : 0);
    if (wpt->editor().setCharacterAttributes(set))
        wpt->edited();
    wpt->setFocus();
}

void TfrmZeugniskopf::tableCommand(int command)
{
    if (command == WpTableCommands::InsertTable) {
        // rows, columns and width are asked, as in the form editor
        WpTableCommands::insertTableDialog(*wpt, this);
        wpt->setFocus();
        return;
    }
    const WpPageFormat &page = m_rt.document().pageFormat;
    // Text width is the paper width minus both margins, with a floor of 1440; on the default page
    // that is 11906 - 1134 - 1134 = 9638.
    const int textWidth = qMax(1440, page.paperWidth - page.marginLeft - page.marginRight);
    // The text is reformatted only when apply reports a change; focus returns to the text in every
    // case.
    if (WpTableCommands::apply(wpt->editor(), WpTableCommands::Command(command), 2, 2, textWidth)) {
        m_rt.reformat();
        wpt->edited();
    }
    wpt->setFocus();
}

void TfrmZeugniskopf::applyAlignment(int alignment)
{
    WpAttributeSet set;
    set.set(Alignment, alignment);
    if (wpt->editor().setParagraphAttributes(set))
        wpt->edited();
    wpt->setFocus();
}

void TfrmZeugniskopf::refreshToolbar()
{
    // Held for the whole update so that the toggled and activated handlers it triggers apply
    // nothing.
    m_updatingToolbar = true;
    const WpAttributeSet attrs = wpt->editor().characterAttributes();
    const int on = attrs.styleOn();
    btBold->setChecked(on & afsBold);
    btItalic->setChecked(on & afsItalic);
    btUnderline->setChecked(on & afsUnderline);
    btSuper->setChecked(on & afsSuper);
    const WpAttributeSet &standard = m_rt.document().standardFont;
    // Falls back from the caret's font to the document's standard font and then to "Arial"; the
    // size falls back the same way, ending at 11.
    const QString font = !attrs.fontName().isEmpty() ? attrs.fontName() : standard.fontName();
    cbFont->setCurrentText(font.isEmpty() ? QStringLiteral("Arial") : font);
    const double size = attrs.has(CharFontSize)      ? attrs.fontSizePt()
                        : standard.has(CharFontSize) ? standard.fontSizePt()
                                                     : 11.0;
    // The German locale writes 10.5 as "10,5", the form the size handler reads back after turning
    // the comma into a point.
    cbSize->setCurrentText(QLocale(QLocale::German).toString(size));
    // A caret with no explicit color shows the automatic entry.
    cbColor->setColorValue(attrs.has(CharColor) ? std::optional<quint32>(quint32(attrs.value(CharColor)))
                                                : std::optional<quint32>(dialogs::ColorAutomatic));
    m_updatingToolbar = false;
}

} // namespace kv
