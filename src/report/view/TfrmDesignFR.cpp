#include "report/view/TfrmDesignFR.h"

#include "base/UiService.h"
#include "report/view/FrDesignView.h"
#include "report/view/FrMemoTextDialog.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kv::report {

namespace {

QDoubleSpinBox *spin(const char *name, double max, int decimals = 1)
{
    auto *s = new QDoubleSpinBox;
    s->setObjectName(QLatin1String(name));
    s->setRange(name == QLatin1String("sbLinks") || name == QLatin1String("sbOben") ? -5000 : 0, max);
    s->setDecimals(decimals);
    s->setKeyboardTracking(false);
    return s;
}

QCheckBox *check(const char *name, const QString &text)
{
    auto *c = new QCheckBox(text);
    c->setObjectName(QLatin1String(name));
    return c;
}

QAction *action(QToolBar *bar, const char *name, const QString &text, const QString &hint,
                const QKeySequence &shortcut = QKeySequence())
{
    QAction *a = bar->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

} // namespace

TfrmDesignFR::TfrmDesignFR(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDesignFR"));
    setWindowTitle(QStringLiteral("Formular-Designer"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1180, 800);
    variables = FrMemoTextDialog::reportVariables();
    execTextDialog = [](FrMemoTextDialog &dialog) { return dialog.exec() == QDialog::Accepted; };

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    tbDesign = new QToolBar;
    tbDesign->setObjectName(QStringLiteral("tbDesign"));
    tbDesign->setToolButtonStyle(Qt::ToolButtonTextOnly);
    acSpeichern = action(tbDesign, "acSpeichern", QStringLiteral("Speichern"),
                         QStringLiteral("Die Druckvorlage speichern"), QKeySequence::Save);
    acRueckgaengig = action(tbDesign, "acRueckgaengig", QStringLiteral("Rückgängig"),
                            QStringLiteral("Die letzte Änderung zurücknehmen"), QKeySequence::Undo);
    acWiederherstellen = action(tbDesign, "acWiederherstellen", QStringLiteral("Wiederherstellen"),
                                QStringLiteral("Die zurückgenommene Änderung wiederherstellen"), QKeySequence::Redo);
    tbDesign->addSeparator();
    acText = action(tbDesign, "acText", QStringLiteral("Text"),
                    QStringLiteral("Ein Textfeld einfügen: in einen Bereich klicken"));
    acLinie = action(tbDesign, "acLinie", QStringLiteral("Linie"),
                     QStringLiteral("Eine Linie einfügen: in einen Bereich klicken"));
    acBild = action(tbDesign, "acBild", QStringLiteral("Bild"),
                    QStringLiteral("Ein Bild aus einer Datei einfügen: in einen Bereich klicken"));
    acCheckbox = action(tbDesign, "acCheckbox", QStringLiteral("Checkbox"),
                        QStringLiteral("Ein Kästchen zum Ankreuzen einfügen: in einen Bereich klicken"));
    auto *tools = new QActionGroup(this);
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction *a : {acText, acLinie, acBild, acCheckbox}) {
        a->setCheckable(true);
        tools->addAction(a);
    }
    acLoeschen =
        action(tbDesign, "acLoeschen", QStringLiteral("Löschen"), QStringLiteral("Die ausgewählten Objekte löschen"));
    tbDesign->addSeparator();
    acVorschau = action(tbDesign, "acVorschau", QStringLiteral("Vorschau"),
                        QStringLiteral("Die Druckvorschau mit dem aktuellen Stand der Vorlage zeigen"));
    tbDesign->addSeparator();
    cbSeite = new QComboBox;
    cbSeite->setObjectName(QStringLiteral("cbSeite"));
    cbSeite->setToolTip(QStringLiteral("Seite der Druckvorlage"));
    m_pageAction = tbDesign->addWidget(cbSeite);
    root->addWidget(tbDesign);

    auto *body = new QHBoxLayout;
    m_view = new FrDesignView;
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    body->addWidget(m_scroll, 1);

    auto *inspector = new QVBoxLayout;
    gbObjekt = new QGroupBox(QStringLiteral("Objekt"));
    gbObjekt->setObjectName(QStringLiteral("gbObjekt"));
    auto *form = new QFormLayout(gbObjekt);
    lbObjekt = new QLabel;
    lbObjekt->setWordWrap(true);
    form->addRow(lbObjekt);
    sbLinks = spin("sbLinks", 5000);
    sbOben = spin("sbOben", 5000);
    sbBreite = spin("sbBreite", 5000);
    sbHoehe = spin("sbHoehe", 5000);
    auto *place = new QGridLayout;
    place->addWidget(new QLabel(QStringLiteral("Links")), 0, 0);
    place->addWidget(sbLinks, 0, 1);
    place->addWidget(new QLabel(QStringLiteral("Oben")), 0, 2);
    place->addWidget(sbOben, 0, 3);
    place->addWidget(new QLabel(QStringLiteral("Breite")), 1, 0);
    place->addWidget(sbBreite, 1, 1);
    place->addWidget(new QLabel(QStringLiteral("Höhe")), 1, 2);
    place->addWidget(sbHoehe, 1, 3);
    form->addRow(place);
    btText = new QPushButton(QStringLiteral("Text bearbeiten..."));
    btText->setObjectName(QStringLiteral("btText"));
    form->addRow(btText);
    cbSchrift = new QFontComboBox;
    cbSchrift->setObjectName(QStringLiteral("cbSchrift"));
    form->addRow(QStringLiteral("Schrift"), cbSchrift);
    sbGroesse = spin("sbGroesse", 300);
    sbGroesse->setMinimum(1);
    sbGroesse->setSuffix(QStringLiteral(" pt"));
    btSchriftfarbe = new QPushButton(QStringLiteral("Farbe..."));
    btSchriftfarbe->setObjectName(QStringLiteral("btSchriftfarbe"));
    auto *size = new QHBoxLayout;
    size->addWidget(sbGroesse);
    size->addWidget(btSchriftfarbe);
    form->addRow(QStringLiteral("Größe"), size);
    cbFett = check("cbFett", QStringLiteral("Fett"));
    cbKursiv = check("cbKursiv", QStringLiteral("Kursiv"));
    cbUnterstrichen = check("cbUnterstrichen", QStringLiteral("Unterstrichen"));
    auto *style = new QHBoxLayout;
    style->addWidget(cbFett);
    style->addWidget(cbKursiv);
    style->addWidget(cbUnterstrichen);
    form->addRow(style);
    cbHorizontal = new QComboBox;
    cbHorizontal->setObjectName(QStringLiteral("cbHorizontal"));
    cbHorizontal->addItems(
        {QStringLiteral("Links"), QStringLiteral("Zentriert"), QStringLiteral("Rechts"), QStringLiteral("Blocksatz")});
    cbVertikal = new QComboBox;
    cbVertikal->setObjectName(QStringLiteral("cbVertikal"));
    cbVertikal->addItems({QStringLiteral("Oben"), QStringLiteral("Mitte"), QStringLiteral("Unten")});
    form->addRow(QStringLiteral("Ausrichtung"), cbHorizontal);
    form->addRow(QString(), cbVertikal);
    cbRahmenLinks = check("cbRahmenLinks", QStringLiteral("Links"));
    cbRahmenRechts = check("cbRahmenRechts", QStringLiteral("Rechts"));
    cbRahmenOben = check("cbRahmenOben", QStringLiteral("Oben"));
    cbRahmenUnten = check("cbRahmenUnten", QStringLiteral("Unten"));
    auto *frame = new QGridLayout;
    frame->addWidget(cbRahmenLinks, 0, 0);
    frame->addWidget(cbRahmenRechts, 0, 1);
    frame->addWidget(cbRahmenOben, 1, 0);
    frame->addWidget(cbRahmenUnten, 1, 1);
    form->addRow(QStringLiteral("Rahmen"), frame);
    sbRahmenBreite = spin("sbRahmenBreite", 100);
    btRahmenfarbe = new QPushButton(QStringLiteral("Farbe..."));
    btRahmenfarbe->setObjectName(QStringLiteral("btRahmenfarbe"));
    auto *frameWidth = new QHBoxLayout;
    frameWidth->addWidget(sbRahmenBreite);
    frameWidth->addWidget(btRahmenfarbe);
    form->addRow(QStringLiteral("Linienbreite"), frameWidth);
    cbDrehung = new QComboBox;
    cbDrehung->setObjectName(QStringLiteral("cbDrehung"));
    cbDrehung->addItems({QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")});
    form->addRow(QStringLiteral("Drehung"), cbDrehung);
    inspector->addWidget(gbObjekt);

    gbBereich = new QGroupBox(QStringLiteral("Bereich"));
    gbBereich->setObjectName(QStringLiteral("gbBereich"));
    auto *bandForm = new QFormLayout(gbBereich);
    lbBereich = new QLabel;
    bandForm->addRow(lbBereich);
    sbBereichHoehe = spin("sbBereichHoehe", 5000);
    bandForm->addRow(QStringLiteral("Höhe"), sbBereichHoehe);
    inspector->addWidget(gbBereich);
    inspector->addStretch(1);
    auto *inspectorWidget = new QWidget;
    inspectorWidget->setLayout(inspector);
    inspectorWidget->setFixedWidth(300);
    body->addWidget(inspectorWidget);
    root->addLayout(body, 1);

    lbStatus = new QLabel;
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setText(QStringLiteral("Maße in Pixeln (96 pro Zoll). Pfeiltasten verschieben, mit Strg fein, mit "
                                     "Umschalt ändern sie die Größe."));
    root->addWidget(lbStatus);

    // Enter in a box of the inspector takes its value; it must not press one of these buttons as well
    for (QPushButton *b : {btText, btSchriftfarbe, btRahmenfarbe})
        b->setAutoDefault(false);

    connect(acSpeichern, &QAction::triggered, this, &TfrmDesignFR::save);
    connect(acRueckgaengig, &QAction::triggered, this, &TfrmDesignFR::undo);
    connect(acWiederherstellen, &QAction::triggered, this, &TfrmDesignFR::redo);
    connect(acLoeschen, &QAction::triggered, this, &TfrmDesignFR::deleteSelection);
    connect(acVorschau, &QAction::triggered, this, &TfrmDesignFR::showPreview);
    connect(tools, &QActionGroup::triggered, this, &TfrmDesignFR::chooseTool);
    connect(cbSeite, &QComboBox::currentIndexChanged, this, [this](int page) {
        m_view->setPage(page);
        showSelection();
    });
    connect(m_view, &FrDesignView::selectionChanged, this, &TfrmDesignFR::showSelection);
    connect(m_view, &FrDesignView::edited, this, &TfrmDesignFR::changed);
    connect(m_view, &FrDesignView::editTextRequested, this, &TfrmDesignFR::editText);
    connect(m_view, &FrDesignView::placeRequested, this, &TfrmDesignFR::place);
    connect(m_view, &FrDesignView::deleteRequested, this, &TfrmDesignFR::deleteSelection);
    connect(btText, &QPushButton::clicked, this, [this] {
        if (m_view->selection().size() == 1)
            editText(m_view->selection().first());
    });
    for (QDoubleSpinBox *s : {sbLinks, sbOben, sbBreite, sbHoehe})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfrmDesignFR::applyGeometry);
    connect(cbSchrift, &QFontComboBox::currentFontChanged, this, [this] { applyFont(FontPart::Family); });
    connect(sbGroesse, &QDoubleSpinBox::valueChanged, this, [this] { applyFont(FontPart::Size); });
    connect(cbFett, &QCheckBox::toggled, this, [this] { applyFont(FontPart::Bold); });
    connect(cbKursiv, &QCheckBox::toggled, this, [this] { applyFont(FontPart::Italic); });
    connect(cbUnterstrichen, &QCheckBox::toggled, this, [this] { applyFont(FontPart::Underline); });
    connect(btSchriftfarbe, &QPushButton::clicked, this, [this] {
        const QList<FrObjectRef> memos = selectedMemos();
        if (memos.isEmpty())
            return;
        const QColor color =
            QColorDialog::getColor(m_doc.object(memos.first())->fontColor, this, QStringLiteral("Schriftfarbe"));
        if (color.isValid())
            applyFont(FontPart::Color, color);
    });
    connect(cbHorizontal, &QComboBox::currentIndexChanged, this, &TfrmDesignFR::applyAlignment);
    connect(cbVertikal, &QComboBox::currentIndexChanged, this, &TfrmDesignFR::applyAlignment);
    for (QCheckBox *c : {cbRahmenLinks, cbRahmenRechts, cbRahmenOben, cbRahmenUnten})
        connect(c, &QCheckBox::toggled, this, [this] { applyFrame(); });
    connect(sbRahmenBreite, &QDoubleSpinBox::valueChanged, this, [this] { applyFrame(); });
    connect(btRahmenfarbe, &QPushButton::clicked, this, [this] {
        if (m_view->selection().isEmpty())
            return;
        const QColor color = QColorDialog::getColor(m_doc.object(m_view->selection().first())->frameColor, this,
                                                    QStringLiteral("Rahmenfarbe"));
        if (color.isValid())
            applyFrame(color);
    });
    connect(cbDrehung, &QComboBox::currentIndexChanged, this, &TfrmDesignFR::applyRotation);
    connect(sbBereichHoehe, &QDoubleSpinBox::valueChanged, this, &TfrmDesignFR::applyBandHeight);
    showSelection();
}

bool TfrmDesignFR::open(const QString &fileName)
{
    QString error;
    if (!m_doc.load(fileName, &error)) {
        ui().messageBox(error, QString(), ButtonOk, DialogIcon::Error);
        return false;
    }
    setWindowTitle(QStringLiteral("Formular-Designer - ") + QFileInfo(fileName).fileName());
    m_view->setDocument(&m_doc);
    {
        QSignalBlocker block(cbSeite);
        cbSeite->clear();
        for (int i = 0; i < m_doc.layout().pages.size(); ++i)
            cbSeite->addItem(QStringLiteral("Seite %1").arg(i + 1));
        m_pageAction->setVisible(m_doc.layout().pages.size() > 1);
    }
    changed();
    return true;
}

bool TfrmDesignFR::DesignFormular(const QString &fileName, QWidget *parent,
                                  const std::function<void(TfrmDesignFR &)> &setUp)
{
    TfrmDesignFR designer(parent);
    if (!designer.open(fileName))
        return false;
    if (setUp)
        setUp(designer);
    designer.acVorschau->setEnabled(bool(designer.preview));
    designer.exec();
    return designer.wasSaved();
}

void TfrmDesignFR::changed()
{
    m_view->documentChanged();
    acRueckgaengig->setEnabled(m_doc.canUndo());
    acWiederherstellen->setEnabled(m_doc.canRedo());
    acVorschau->setEnabled(bool(preview));
    const QString name = QFileInfo(m_doc.fileName()).fileName();
    setWindowTitle(QStringLiteral("Formular-Designer - ") + name +
                   (m_doc.isModified() ? QStringLiteral(" *") : QString()));
    showSelection();
}

QList<FrObjectRef> TfrmDesignFR::selectedMemos() const
{
    QList<FrObjectRef> memos;
    for (const FrObjectRef &ref : m_view->selection())
        if (m_doc.object(ref) && m_doc.object(ref)->kind == FrObject::Kind::Memo)
            memos.append(ref);
    return memos;
}

void TfrmDesignFR::showSelection()
{
    m_showing = true;
    const QList<FrObjectRef> &selection = m_view->selection();
    const FrObject *o = selection.isEmpty() ? nullptr : m_doc.object(selection.first());
    gbObjekt->setEnabled(o != nullptr);
    acLoeschen->setEnabled(o != nullptr);
    if (!o) {
        lbObjekt->setText(QStringLiteral("Kein Objekt ausgewählt"));
    } else {
        static const char *kinds[] = {"Text", "Bild", "Linie", "Form", "Checkbox"};
        lbObjekt->setText(selection.size() > 1
                              ? QStringLiteral("%1 Objekte ausgewählt").arg(selection.size())
                              : QStringLiteral("%1 \"%2\"").arg(QLatin1String(kinds[int(o->kind)]), o->name));
        sbLinks->setValue(o->rect.left());
        sbOben->setValue(o->rect.top());
        sbBreite->setValue(std::max(0.0, o->rect.width()));
        sbHoehe->setValue(std::max(0.0, o->rect.height()));
        for (QDoubleSpinBox *s : {sbLinks, sbOben, sbBreite, sbHoehe})
            s->setEnabled(selection.size() == 1);
        const bool memo = o->kind == FrObject::Kind::Memo;
        for (QWidget *w :
             std::initializer_list<QWidget *>{btText, cbSchrift, sbGroesse, btSchriftfarbe, cbFett, cbKursiv,
                                              cbUnterstrichen, cbHorizontal, cbVertikal, cbDrehung})
            w->setEnabled(memo);
        btText->setEnabled(memo && selection.size() == 1);
        cbSchrift->setCurrentFont(o->font);
        sbGroesse->setValue(o->fontPixels * 72.0 / 96.0);
        cbFett->setChecked(o->font.bold());
        cbKursiv->setChecked(o->font.italic());
        cbUnterstrichen->setChecked(o->font.underline());
        cbHorizontal->setCurrentIndex(o->hAlign & Qt::AlignHCenter   ? 1
                                      : o->hAlign & Qt::AlignRight   ? 2
                                      : o->hAlign & Qt::AlignJustify ? 3
                                                                     : 0);
        cbVertikal->setCurrentIndex(o->vAlign & Qt::AlignVCenter ? 1 : o->vAlign & Qt::AlignBottom ? 2 : 0);
        const bool sides = o->kind != FrObject::Kind::Line;
        for (QCheckBox *c : {cbRahmenLinks, cbRahmenRechts, cbRahmenOben, cbRahmenUnten})
            c->setEnabled(sides);
        cbRahmenLinks->setChecked(o->frameSides & FrObject::FrameLeft);
        cbRahmenRechts->setChecked(o->frameSides & FrObject::FrameRight);
        cbRahmenOben->setChecked(o->frameSides & FrObject::FrameTop);
        cbRahmenUnten->setChecked(o->frameSides & FrObject::FrameBottom);
        sbRahmenBreite->setValue(o->frameWidth);
        cbDrehung->setCurrentIndex(o->rotation / 90);
    }
    const FrBand *band = m_doc.band(m_view->page(), m_view->currentBand());
    gbBereich->setEnabled(band != nullptr);
    lbBereich->setText(band ? band->name : QStringLiteral("Kein Bereich ausgewählt"));
    if (band)
        sbBereichHoehe->setValue(band->height);
    m_showing = false;
}

void TfrmDesignFR::applyGeometry()
{
    if (m_showing || m_view->selection().size() != 1)
        return;
    m_doc.setGeometry(m_view->selection().first(),
                      QRectF(sbLinks->value(), sbOben->value(), sbBreite->value(), sbHoehe->value()));
    changed();
}

// Changes one part of the font of every selected memo; the other parts stay as each memo has them (the font
// box shows a substitute where a font is not installed, which must not replace the template's font).
void TfrmDesignFR::applyFont(FontPart part, const QColor &color)
{
    if (m_showing)
        return;
    m_doc.beginGroup();
    for (const FrObjectRef &ref : selectedMemos()) {
        const FrObject &o = *m_doc.object(ref);
        m_doc.setFont(ref, part == FontPart::Family ? cbSchrift->currentFont().family() : o.font.family(),
                      part == FontPart::Size ? sbGroesse->value() * 96.0 / 72.0 : o.fontPixels,
                      part == FontPart::Bold ? cbFett->isChecked() : o.font.bold(),
                      part == FontPart::Italic ? cbKursiv->isChecked() : o.font.italic(),
                      part == FontPart::Underline ? cbUnterstrichen->isChecked() : o.font.underline(),
                      part == FontPart::Color ? color : o.fontColor);
    }
    m_doc.endGroup();
    changed();
}

void TfrmDesignFR::applyAlignment()
{
    if (m_showing)
        return;
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    m_doc.beginGroup();
    for (const FrObjectRef &ref : selectedMemos())
        m_doc.setAlignment(ref, horizontal[std::max(0, cbHorizontal->currentIndex())],
                           vertical[std::max(0, cbVertikal->currentIndex())]);
    m_doc.endGroup();
    changed();
}

void TfrmDesignFR::applyFrame(const QColor &color)
{
    if (m_showing)
        return;
    const int sides = (cbRahmenLinks->isChecked() ? FrObject::FrameLeft : 0) |
                      (cbRahmenRechts->isChecked() ? FrObject::FrameRight : 0) |
                      (cbRahmenOben->isChecked() ? FrObject::FrameTop : 0) |
                      (cbRahmenUnten->isChecked() ? FrObject::FrameBottom : 0);
    m_doc.beginGroup();
    for (const FrObjectRef &ref : m_view->selection())
        m_doc.setFrame(ref, sides, sbRahmenBreite->value(), color.isValid() ? color : m_doc.object(ref)->frameColor);
    m_doc.endGroup();
    changed();
}

void TfrmDesignFR::applyRotation()
{
    if (m_showing)
        return;
    m_doc.beginGroup();
    for (const FrObjectRef &ref : selectedMemos())
        m_doc.setRotation(ref, std::max(0, cbDrehung->currentIndex()) * 90);
    m_doc.endGroup();
    changed();
}

void TfrmDesignFR::applyBandHeight()
{
    if (m_showing)
        return;
    m_doc.setBandHeight(m_view->page(), m_view->currentBand(), sbBereichHoehe->value());
    changed();
}

void TfrmDesignFR::chooseTool(QAction *a)
{
    using Tool = FrDesignView::Tool;
    const Tool tool = !a->isChecked() ? Tool::Select
                      : a == acText   ? Tool::Memo
                      : a == acLinie  ? Tool::Line
                      : a == acBild   ? Tool::Picture
                                      : Tool::CheckBox;
    m_view->setTool(tool);
    m_view->setCursor(tool == Tool::Select ? Qt::ArrowCursor : Qt::CrossCursor);
}

void TfrmDesignFR::place(int band, const QPointF &at)
{
    using Tool = FrDesignView::Tool;
    const QPointF p(std::round(at.x()), std::round(at.y()));
    FrObjectRef added;
    switch (m_view->tool()) {
    case Tool::Memo:
        added = m_doc.addMemo(m_view->page(), band, QRectF(p, QSizeF(150, 18)), QStringLiteral("Text"));
        break;
    case Tool::Line:
        added = m_doc.addLine(m_view->page(), band, QRectF(p, QSizeF(200, 0)));
        break;
    case Tool::Picture: {
        FileDialogRequest request;
        request.title = QStringLiteral("Bild einfügen");
        request.filter = QStringLiteral("Bilder|*.png;*.jpg;*.jpeg;*.bmp;*.gif|Alle Dateien|*.*");
        request.initialDir = QFileInfo(m_doc.fileName()).absolutePath();
        const QString file = ui().openFileName(request);
        if (file.isEmpty())
            break;
        QFile in(file);
        QByteArray bytes;
        if (in.size() <= 16 * 1024 * 1024 && in.open(QIODevice::ReadOnly))
            bytes = in.readAll();
        QImage probe = QImage::fromData(bytes);
        QSizeF size(100, 100);
        if (!probe.isNull())
            size = QSizeF(probe.size()).scaled(QSizeF(200, 150), Qt::KeepAspectRatio);
        added = m_doc.addPicture(m_view->page(), band, QRectF(p, size), bytes);
        if (added.index < 0)
            ui().messageBox(
                QStringLiteral("Das Bild \"%1\" kann nicht gelesen werden.").arg(QDir::toNativeSeparators(file)),
                QString(), ButtonOk, DialogIcon::Error);
        break;
    }
    case Tool::CheckBox:
        added = m_doc.addCheckBox(m_view->page(), band, QRectF(p, QSizeF(16, 16)));
        break;
    case Tool::Select:
        return;
    }
    for (QAction *a : {acText, acLinie, acBild, acCheckbox})
        a->setChecked(false);
    m_view->setTool(Tool::Select);
    m_view->unsetCursor();
    m_view->documentChanged();
    if (added.index >= 0)
        m_view->setSelection({added});
    changed();
}

void TfrmDesignFR::deleteSelection()
{
    QList<FrObjectRef> refs = m_view->selection();
    if (refs.isEmpty())
        return;
    // later objects first, so that the places of the others stay valid
    std::sort(refs.begin(), refs.end(), [](const FrObjectRef &l, const FrObjectRef &r) {
        return std::tie(l.page, l.band, l.index) > std::tie(r.page, r.band, r.index);
    });
    m_doc.beginGroup();
    for (const FrObjectRef &ref : refs)
        m_doc.remove(ref);
    m_doc.endGroup();
    m_view->setSelection({});
    changed();
}

void TfrmDesignFR::editText(const FrObjectRef &ref)
{
    const FrObject *o = m_doc.object(ref);
    if (!o || o->kind != FrObject::Kind::Memo)
        return;
    FrMemoTextDialog dialog(this);
    dialog.setVariables(variables);
    dialog.setText(o->text);
    if (!execTextDialog || !execTextDialog(dialog))
        return;
    m_doc.setText(ref, dialog.text());
    changed();
}

void TfrmDesignFR::takeTypedValue()
{
    for (QWidget *w = focusWidget(); w && w != this; w = w->parentWidget())
        if (auto *box = qobject_cast<QAbstractSpinBox *>(w)) {
            box->interpretText();
            return;
        }
}

bool TfrmDesignFR::save()
{
    takeTypedValue();
    QString error;
    if (!m_doc.save(&error)) {
        ui().messageBox(error, QString(), ButtonOk, DialogIcon::Error);
        return false;
    }
    m_saved = true;
    lbStatus->setText(QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(m_doc.fileName()));
    changed();
    return true;
}

void TfrmDesignFR::undo()
{
    if (m_doc.undo())
        changed();
}

void TfrmDesignFR::redo()
{
    if (m_doc.redo())
        changed();
}

void TfrmDesignFR::showPreview()
{
    takeTypedValue();
    if (preview)
        preview(m_doc.bytes(), m_doc.fileName());
}

bool TfrmDesignFR::confirmClose()
{
    takeTypedValue();
    if (!m_doc.isModified())
        return true;
    TaskDialog question;
    question.icon = DialogIcon::Question;
    question.instruction = QStringLiteral("Änderungen speichern?");
    question.content = QStringLiteral("Die Druckvorlage <b>%1</b> wurde geändert. Möchten Sie die Änderungen "
                                      "speichern?")
                           .arg(QFileInfo(m_doc.fileName()).fileName().toHtmlEscaped());
    question.buttons = {{100, QStringLiteral("Speichern")},
                        {101, QStringLiteral("Nicht speichern")},
                        {102, QStringLiteral("Abbrechen")}};
    question.defaultButton = 100;
    switch (ui().taskDialog(question)) {
    case 100:
        return save();
    case 101:
        return true;
    default:
        return false;
    }
}

// The close box and Escape end here too (QDialog's close event rejects).
void TfrmDesignFR::reject()
{
    if (confirmClose())
        QDialog::reject();
}

} // namespace kv::report
