#include "mainwindow/TableCommands.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/Kvdate.h"
#include "core/TKVZeugnis.h"
#include "core/kvSchule.h"
#include "mainwindow/ClassDataCommands.h"
#include "mainwindow/GradeTableRules.h"
#include "mainwindow/fEintragAlleDaten.h"
#include "mainwindow/fEintragAlleText.h"
#include "mainwindow/fKVRTFMessageWPT.h"
#include "mainwindow/fTabelleAnpassen.h"
#include "mainwindow/fVersetzung.h"
#include "mainwindow/fmain.h"
#include "platform/grid/GridSort.h"
#include "platform/grid/GridView.h"
#include "reports/fTBPreviewFR.h"
#include "textmodules/TKVTextbausteine.h"
#include "textmodules/TextVariables.h"
#include "textmodules/ui/TfrmTBSelect.h"
#include "textmodules/ui/TfrmTBTabelle.h"
#include "textmodules/ui/TfrmTextfeldEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace kv {

void TableCommands::sgDblClickCell(int col, int row)
{
    // A double click on a title moves the cursor: the grade being typed is stored in its own cell first, and a
    // refused one keeps its cell and its editor.
    if (!grid()->commitEdit())
        return;
    if (col < FirstSubjectCol) {
        if (row >= FirstPupilRow)
            grid()->setCurrentCell(qMax(curCol(), doc().table().fixedCols()), row);
        window().classDataCommands().mnuSchuelerEditClick();
    } else if (row == rowFachkuerzel) {
        grid()->setCurrentCell(col, qMax(curRow(), FirstPupilRow));
        doc().table().setCurrentCol(col);
        window().classDataCommands().mnuFachEditClick();
    } else {
        EditTextCell();
    }
}

void TableCommands::mnuSortNameClick(int item)
{
    static const QList<QList<int>> columns = {
        {spName, spVorname},
        {spGeschlecht, spName, spVorname},
        {spKlasse, spName, spVorname},
        {spKlasse, spGeschlecht, spName, spVorname},
    };
    if (item < 0 || item >= columns.size() || !grid()->commitEdit())
        return;
    // The menu's order replaces a sort by a column title: the next click on a title sorts ascending again.
    grid()->resetHeaderSort();
    if (doc().table().rowCount() > FirstPupilRow + 1) {
        GridSort::sortRows(*grid()->source(), FirstPupilRow, columns[item], true);
        grid()->refresh();
        doc().setModified(true);
    }
    window().UpdateDisplay();
}

void TableCommands::pmnuTabelleAnpassenClick()
{
    // also reached by a double click on the status bar: the grade being typed is stored before the table is laid out
    if (!grid()->commitEdit())
        return;
    TfrmTabelleAnpassen dlg(&window());
    dlg.eFontSize->setValue(qMax(6, doc().FontSizeNoten));
    dlg.cbNotenstufenFarbig->setChecked(doc().NotenstufenFarbe);
    if (dlg.Execute()) {
        doc().NotenstufenFarbe = dlg.cbNotenstufenFarbig->isChecked();
        doc().FontSizeNoten = dlg.eFontSize->value();
        grid()->setFontSize(doc().FontSizeNoten);
        window().ApplyTableLayout();
    }
    window().UpdateDisplay();
}

namespace {

// While the text-field editor is being built, keys typed quickly after the first one still arrive at the main
// window; once the modal editor shows they would be dropped. They are handed to the editor instead, and clicks
// meant for the table it is about to cover are ignored.
class TypeAheadCollector : public QObject
{
public:
    explicit TypeAheadCollector(TfrmTextfeldEdit &editor) : m_editor(editor) {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        Q_UNUSED(object);
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                m_editor.typeAhead(key->key(), key->modifiers(), key->text());
            return true;
        }
        case QEvent::ShortcutOverride:
            // Taken as a key, so no menu shortcut runs while the editor is on its way.
            event->accept();
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }

private:
    TfrmTextfeldEdit &m_editor;
};

} // namespace

bool TableCommands::typeIntoTextEditor(const QString &text)
{
    if (!m_textEditor)
        return false;
    m_textEditor->typeAhead(text);
    return true;
}

void TableCommands::EditTextCell(const QString &typed)
{
    const int col = curCol();
    const int row = curRow();
    if (m_textEditor || row < FirstPupilRow || doc().GetCell(col, rowFeldart) != QStringLiteral("4"))
        return;
    doc().LoadPupilRecord(row);
    Zeugnis().Clear();
    window().setStatusText(3, QStringLiteral("Textfelder"));
    // The editor's right click on " Textbausteine" opens the collection editor, with its help and printout.
    TfrmTBTabelle::setHelpHandler(&ShowRTFInfo);
    TfrmTBTabelle::setPrintHandler(&TfrmTBPreviewFR::PrintListe);
    TfrmTextfeldEdit editor(doc(), &window());
    DialogBounds &bounds = doc().TextfeldDialogBounds;
    if (bounds.right > 0)
        editor.setGeometry(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    else
        editor.move(window().pos() + QPoint(20, 20));
    QObject::connect(&editor, &TfrmTextfeldEdit::currentCellChanged, grid(),
                     [this](int c, int r) { grid()->setCurrentCell(c, r); });
    m_textEditor = &editor;
    editor.typeAhead(typed);
    {
        TypeAheadCollector collector(editor);
        qApp->installEventFilter(&collector);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&collector);
    }
    const bool stored = editor.Execute(col, row, doc().GetCell(col, row));
    m_textEditor = nullptr;
    if (stored)
        doc().setModified(true);
    const QRect g = editor.geometry();
    bounds = {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    grid()->repaintCells();
}

void TableCommands::pmnuTGClick(const QString &caption)
{
    const int col = curCol();
    const int row = curRow();
    // A grade being typed is stored first, with its check, as a click elsewhere does; a refused one keeps its cell.
    if (!window().rules().offersRemarks(col, row) || !grid()->commitEdit())
        return;
    doc().SetCell(col, row, GradeTableRules::remarkCode(caption));
    doc().setModified(true);
    window().UpdateStatusBar();
}

void TableCommands::pmnuAM1Click(int mark)
{
    const int col = curCol();
    const int row = curRow();
    if (!window().rules().offersRemarks(col, row) || !grid()->commitEdit())
        return;
    doc().SetMark(col, row, mark);
    grid()->repaintCells();
    doc().setModified(true);
    window().UpdateStatusBar();
}

void TableCommands::mnuEintragAlleClick()
{
    if (!grid()->commitEdit())
        return;
    const int col = curCol();
    const int kind = doc().FieldKind(col);
    const QString title = doc().GetCell(col, rowFachkuerzel);
    if (kind == faTextfeld) {
        FillTextColumn(col, QStringLiteral("Textfeld: ") + title);
    } else if (kind < 1) {
        ui().messageBox(QStringLiteral("Bitte wählen Sie znächst das betreffende Fach, indem Sie mit dem Cursor in "
                                       "die Fächerspalte klicken."));
    } else {
        FillValueColumn(col, doc().GetCell(col, curRow()), QStringLiteral("Feld: ") + title);
    }
    window().UpdateStatusBar();
}

void TableCommands::FillTextColumn(int col, const QString &heading)
{
    TfrmEintragAlleText dlg(&window());
    dlg.lbFach->setText(heading);
    dlg.setModulePicker([&dlg](QString &text) {
        text = TfrmTBSelect::SelectBausteine(&dlg, false);
        return !text.isEmpty();
    });
    const QString text = dlg.Execute();
    const bool append = dlg.cbTextAdd->isChecked();
    if (text.isEmpty())
        return;
    GradeTable &t = doc().table();
    for (int row = FirstPupilRow; row < t.rowCount(); ++row) {
        const QString replaced = TextVariables::replace(text, doc(), row, today());
        doc().SetCell(col, row, append ? doc().GetCell(col, row) + QLatin1Char(' ') + replaced : replaced);
    }
    doc().setModified(true);
}

void TableCommands::FillValueColumn(int col, const QString &value, const QString &heading)
{
    TfrmEintragAlleDaten dlg(&window());
    dlg.lbFach->setText(heading);
    dlg.eDaten->setText(value);
    // The entry goes into every pupil's cell: it must pass the check a grade typed into one cell passes.
    dlg.setEntryCheck([this, col](const QString &entry, QString &caption, QString &text) {
        GridNotice notice;
        if (window().rules().validateCell(col, entry, notice))
            return true;
        caption = notice.title;
        text = notice.text;
        return false;
    });
    const QString entry = dlg.Execute();
    if (entry.isEmpty())
        return;
    for (int row = FirstPupilRow; row < doc().table().rowCount(); ++row)
        doc().SetCell(col, row, entry);
    doc().setModified(true);
}

void TableCommands::pmnuSpalteDeleteClick()
{
    const int col = curCol();
    if (doc().FieldKind(col) < 1 || !grid()->commitEdit())
        return;
    const QString title = doc().GetCell(col, rowFachkuerzel);
    TaskDialog d;
    d.title = TfrmMain::productName();
    d.icon = DialogIcon::Warning;
    d.instruction = QStringLiteral("Inhalt er gesamten Fächerspalte löschen [") + title + QLatin1Char(']');
    d.content = QStringLiteral("Mit dieser Funktion können Sie die Eintragungen in der aktuellen Tabllenspalte bei "
                               "allen Schüler löschen.<br><br><B>Achtung:<br>Anschließend sind alle in dieser Spalte "
                               "vorhandenen Einträge wirklich gelöscht. Führen Sie diese Funktion nur nach genauer "
                               "Überlegung aus.</B>");
    d.buttons = {{100, QStringLiteral("Inhalte endgültig löschen")}, {101, QStringLiteral("Abbrechen")}};
    d.defaultButton = 101;
    if (ui().taskDialog(d) != 100)
        return;
    if (ui().messageBox(QStringLiteral("Möchten Sie jetzt bei allen Schülern die Inhalte der Spalte \"") + title +
                            QStringLiteral("\" löschen?"),
                        QStringLiteral("Letzte Nachfrage"), ButtonYes | ButtonNo, DialogIcon::Question) != ResultYes)
        return;
    for (int row = FirstPupilRow; row < doc().table().rowCount(); ++row)
        doc().SetCell(col, row, QString());
    doc().setModified(true);
    window().UpdateStatusBar();
}

void TableCommands::mnuVersetzungClick()
{
    if (!grid()->commitEdit())
        return;
    PromoteClass(doc().GetCell(spKlasse, curRow()));
}

void TableCommands::PromoteClass(const QString &oldClass)
{
    {
        TfrmVersetzung dlg(&window());
        if (dlg.Execute(oldClass) && !dlg.KlasseNeu.isEmpty()) {
            // An empty or non-numeric level leaves the level column as it is.
            bool levelGiven = false;
            dlg.eStufeNeu->currentText().trimmed().toInt(&levelGiven, 10);
            GradeTable &t = doc().table();
            for (int row = FirstPupilRow; row < t.rowCount(); ++row) {
                if (t.text(spKlasse, row) != dlg.KlasseAlt)
                    continue;
                t.setText(spKlasse, row, dlg.KlasseNeu);
                if (levelGiven)
                    t.setText(spStufe, row, QString::number(dlg.StufeNeu));
            }
            window().ApplyTableLayout();
            doc().setModified(true);
        }
    }
    window().UpdateDisplay();
}

} // namespace kv
