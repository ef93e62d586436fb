#include "reports/fFormularauswahl.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "reports/FormCollection.h"
#include "reports/FormDownload.h"
#include "reports/fPreviewFR.h"
#include "reports/fPreviewZeugnis.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

QPixmap hintIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 110, 200));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(16, 9.5));
    p.drawLine(QPointF(16, 14.5), QPointF(16, 23));
    return pm;
}

} // namespace

TfrmFormularauswahl::TfrmFormularauswahl(QWidget *parent) : TfrmFormularauswahl(*new GradeDocument, parent)
{
    m_doc->setParent(this);
}

TfrmFormularauswahl::TfrmFormularauswahl(GradeDocument &doc, QWidget *parent) : QDialog(parent), m_doc(&doc)
{
    setObjectName(QStringLiteral("frmFormularauswahl"));
    setWindowTitle(QStringLiteral("Zeugnisformular auswählen"));
    setMinimumSize(500, 400);
    setMaximumWidth(508);
    resize(504, 480);

    auto *root = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    lbFilter = new QLabel(QStringLiteral("Schulform"));
    cbFilter = new QComboBox;
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    cbFilter->addItems({QStringLiteral("<alle>"), QStringLiteral("GS"), QStringLiteral("HS"), QStringLiteral("RS"),
                        QStringLiteral("GY"), QStringLiteral("FÖS"), QStringLiteral("GE"), QStringLiteral("OBS"),
                        QStringLiteral("IGS"), QStringLiteral("KGS"), QStringLiteral("KVX"), QStringLiteral("SKS"),
                        QStringLiteral("VS"), QStringLiteral("BBS")});
    lbFilter->setBuddy(cbFilter);
    imgHinweis = new QLabel;
    imgHinweis->setObjectName(QStringLiteral("imgHinweis"));
    imgHinweis->setPixmap(hintIcon());
    btDownload = new QToolButton;
    btDownload->setObjectName(QStringLiteral("btDownload"));
    btDownload->setText(QStringLiteral("Neue Formulare installieren..."));
    btDownload->setToolTip(QStringLiteral("Neue Formulare in die Formularsammlung einfügen"));
    btDownload->setAutoRaise(true);
    top->addWidget(lbFilter);
    top->addWidget(cbFilter);
    top->addStretch(1);
    top->addWidget(imgHinweis);
    top->addWidget(btDownload);
    root->addLayout(top);

    FormTree::Setup setup;
    setup.placeholderText = QString::fromUtf8(PlaceholderText);
    setup.fileKinds = {{QStringLiteral("fr3"), ImgFr3, FormTree::Picture::Template},
                       {QStringLiteral("zoz"), ImgZoz, FormTree::Picture::Form}};
    setup.collectionsOnly = true;
    setup.folderImage = ImgFolder;
    setup.rootPlaceholderImage = ImgPlaceholder;
    setup.subPlaceholderImage = ImgSubPlaceholder;
    setup.emptyImage = ImgPlaceholder;
    setup.findFullPath = true; // the callers pass the class form as a full path
    tvFormu = new FormTree(setup);
    tvFormu->viewport()->installEventFilter(this);
    root->addWidget(tvFormu, 1);

    auto *bottom = new QHBoxLayout;
    btPreview = new QToolButton;
    btPreview->setObjectName(QStringLiteral("btPreview"));
    btPreview->setText(QStringLiteral(" Vorschau"));
    btPreview->setToolTip(QStringLiteral("Druckvorschau des ausgewählten Zeugnisformulars anzeigen"));
    btPreview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btPreview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btOK = new QPushButton(QStringLiteral("OK"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setToolTip(QStringLiteral("Zeugnisformular auswählen"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Abbrechen"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    bottom->addWidget(btPreview);
    bottom->addStretch(1);
    bottom->addWidget(btOK);
    bottom->addWidget(btCancel);
    root->addLayout(bottom);

    pmnu = tvFormu->menu();
    pmnuDeleteFormular = tvFormu->deleteAction();

    connect(tvFormu, &FormTree::choiceChanged, this, &TfrmFormularauswahl::choiceChanged);
    connect(tvFormu, &FormTree::rootBuilt, this, &TfrmFormularauswahl::showCollectionsFound);
    connect(tvFormu, &FormTree::choiceActivated, this, [this] {
        if (btOK->isEnabled())
            accept();
    });
    connect(cbFilter, &QComboBox::activated, this, [this](int) { cbFilterClick(); });
    cbFilter->installEventFilter(this);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btPreview, &QToolButton::clicked, this, &TfrmFormularauswahl::btPreviewClick);
    connect(btDownload, &QToolButton::clicked, this, &TfrmFormularauswahl::btDownloadClick);
    connect(pmnuDeleteFormular, &QAction::triggered, this, &TfrmFormularauswahl::pmnuDeleteFormularClick);
}

bool TfrmFormularauswahl::Execute(const QString &currentForm)
{
    setWindowTitle(QStringLiteral("Zeugnisformular auswählen"));
    btOK->setEnabled(false);
    CurrentForm = currentForm;
    const int index = SchoolType.isEmpty() ? -1 : cbFilter->findText(SchoolType, Qt::MatchExactly);
    cbFilter->setCurrentIndex(index > 0 ? index : 0);
    tvFormu->folder = FormsDir;
    if (tvFormu->checkFolder())
        FormCollection::installPatternCollection(ProgramDir, FormsDir, Land);
    // opened from a report-engine preview: a second preview of that kind is not offered
    btPreview->setEnabled(!reportEnginePreviewOpen());
    RefreshTree();
    if (exec() == QDialog::Accepted)
        return true;
    FileName.clear();
    return false;
}

void TfrmFormularauswahl::RefreshTree()
{
    tvFormu->folder = FormsDir;
    tvFormu->fileMask = FormCollection::schoolTypeMask(SchoolType);
    tvFormu->refresh(CurrentForm);
}

void TfrmFormularauswahl::showCollectionsFound()
{
    const bool none = tvFormu->topLevelItemCount() == 0;
    imgHinweis->setVisible(none);
    QPalette pal = btDownload->palette();
    pal.setColor(QPalette::ButtonText, none ? QColor(Qt::red) : palette().color(QPalette::ButtonText));
    btDownload->setPalette(pal);
    btPreview->setVisible(!none);
    cbFilter->setVisible(!none);
    lbFilter->setVisible(!none);
}

void TfrmFormularauswahl::choiceChanged(bool chosen, const QString &choice)
{
    btOK->setEnabled(chosen);
    if (chosen)
        FileName = choice; // otherwise the last choice stays
    btPreview->setVisible(chosen);
}

void TfrmFormularauswahl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    tvFormu->scrollToTop();
}

void TfrmFormularauswahl::btPreviewClick()
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    const QString caption = QStringLiteral("Formular ") + QFileInfo(FileName).fileName();
    if (ext == QLatin1String("zoz")) {
        TfrmPreviewZeugnis preview(*m_doc, this);
        preview.PreviewZeugnis(caption, FileName, nullptr);
    } else if (ext == QLatin1String("fr3")) {
        // no pupil, but the school's values and a class list's pupils come from the open grade file
        TfrmPreviewFR preview(*m_doc, this);
        preview.formButton()->setEnabled(false);
        preview.PreviewFormular(caption, FileName, QString(), nullptr, false);
    }
}

bool TfrmFormularauswahl::reportEnginePreviewOpen()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *w) {
        return w->isVisible() && qobject_cast<const TfrmPreviewFR *>(w) != nullptr;
    });
}

void TfrmFormularauswahl::cbFilterClick()
{
    SchoolType = cbFilter->currentIndex() > 0 ? cbFilter->currentText() : QString();
    RefreshTree();
}

void TfrmFormularauswahl::pmnuDeleteFormularClick()
{
    tvFormu->deleteIntoTrash(FileName);
}

void TfrmFormularauswahl::btDownloadClick()
{
    FormDownload::run(this);
    RefreshTree();
}

bool TfrmFormularauswahl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tvFormu->viewport() && event->type() == QEvent::MouseButtonPress &&
        tvFormu->topLevelItemCount() == 0) {
        btDownloadClick();
        return true;
    }
    if (watched == cbFilter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cbFilterClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
