/*
 * Shows a forms folder as a lazily filled tree. Each folder node gets a placeholder child until it
 * is opened, and then fillFolder lists its sub-folders and matching files. Each node keeps its
 * image number, role and, for files, the file's own suffix in item data roles, and choice()
 * rebuilds a file's path from the node texts and that suffix. m_building is raised while the tree
 * is changed in code, so that the selection and expansion handlers neither report choices nor
 * refill folders during that time. Selection changes reach updateChoice, which enables the delete
 * action and emits choiceChanged.
 */
#include "reports/FormTree.h"

#include "base/UiService.h"
#include "core/KVFile.h"
#include "reports/FormCollection.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace kv {

namespace {

// Item data roles above Qt::UserRole, so that they never clash with the roles the tree widget uses
// for its text and icon.
constexpr int ImageRole = Qt::UserRole + 1;
constexpr int KindRole = Qt::UserRole + 2;
constexpr int SuffixRole = Qt::UserRole + 3;

// Draws a 16 by 16 pixel sheet with a folded top right corner and three text lines in a lighter
// shade of the outline colour.
QPixmap documentIcon(const QColor &fill, const QColor &line)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(10.5, 1.5);
    sheet.lineTo(13.5, 4.5);
    sheet.lineTo(13.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawPath(sheet);
    p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
    p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
    p.setPen(QPen(line.lighter(130), 1));
    for (int y = 7; y <= 12; y += 2)
        p.drawLine(QPointF(5.5, y + 0.5), QPointF(11.5, y + 0.5));
    return pm;
}

QPixmap folderIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(170, 120, 20), 1));
    p.setBrush(QColor(250, 205, 90));
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1, 1);
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    return pm;
}

} // namespace

QIcon FormTree::icon(Picture picture)
{
    switch (picture) {
    case Picture::Folder:
        return QIcon(folderIcon());
    case Picture::Form:
        return QIcon(documentIcon(Qt::white, QColor(90, 90, 90)));
    case Picture::Template:
        return QIcon(documentIcon(QColor(120, 200, 110), QColor(40, 110, 40)));
    case Picture::Placeholder:
        return QIcon(documentIcon(QColor(235, 235, 235), QColor(180, 180, 180)));
    }
    // Reached only for a value outside the enum's four cases.
    return QIcon();
}

FormTree::FormTree(const Setup &setup, QWidget *parent) : QTreeWidget(parent), m_setup(setup)
{
    setObjectName(QStringLiteral("tvFormu"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true); // hot tracking
    // a selected folder opens by itself; the second click of a double click would close it again
    setExpandsOnDoubleClick(false);
    setRootIsDecorated(true);
    setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(this);
    m_delete = m_menu->addAction(QStringLiteral("Formular löschen"));
    m_delete->setObjectName(QStringLiteral("pmnuDeleteFormular"));
    m_delete->setEnabled(false);

    // Only a selected node is a choice: the tree makes its first node current without selecting it when it
    // gets the focus (dropped again in focusInEvent), and that must neither choose anything nor open a folder
    // nobody picked.
    connect(this, &QTreeWidget::currentItemChanged, this, &FormTree::onSelectionChanged);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &FormTree::onSelectionChanged);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        // While m_building is set, a folder opened by code is not refilled here; selectFilePath
        // and deleteIntoTrash fill it themselves before they open it.
        if (!m_building && nodeRole(item) == Role::Folder)
            fillFolder(item);
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *) {
        if (!choice().isEmpty())
            emit choiceActivated();
    });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QTreeWidgetItem *item = itemAt(pos)) {
            setCurrentItem(item); // right click selects
            m_menu->popup(viewport()->mapToGlobal(pos));
        }
    });
}

// Gives -1 for no node.
int FormTree::nodeImage(const QTreeWidgetItem *node)
{
    return node ? node->data(0, ImageRole).toInt() : -1;
}

FormTree::Role FormTree::nodeRole(const QTreeWidgetItem *node)
{
    // No node counts as a placeholder, so choice() gives nothing for it.
    return node ? Role(node->data(0, KindRole).toInt()) : Role::Placeholder;
}

QString FormTree::nodePath(const QTreeWidgetItem *node) const
{
    QStringList texts;
    // Walks up from the node to the top level and prepends each text, so that the list runs from
    // the top down.
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        texts.prepend(n->text(0));
    return FormCollection::nodePath(folder, texts);
}

bool FormTree::checkFolder() const
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    ui().messageBox(QStringLiteral("Fehler 202:\nDer ausgewählte Formularordner wurde nicht gefunden.\n"
                                   "Bitte kontrollieren Sie die Eintragungen unter \"Programmeinstellungen\" "
                                   "oder die Netzwerkverbindung."),
                    QString(), ButtonOk, DialogIcon::None, true);
    return false;
}

QTreeWidgetItem *FormTree::addNode(QTreeWidgetItem *parent, const QString &text, Role role, int image, Picture picture,
                                   const QString &suffix)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setData(0, ImageRole, image);
    item->setData(0, KindRole, int(role));
    if (!suffix.isEmpty())
        item->setData(0, SuffixRole, suffix);
    item->setIcon(0, icon(picture));
    // Placeholder lines take the palette's disabled text colour, which greys them out.
    if (role == Role::Placeholder)
        item->setForeground(0, palette().color(QPalette::Disabled, QPalette::Text));
    return item;
}

void FormTree::addFolderContent(QTreeWidgetItem *parent, const QString &path, int placeholderImage, bool withFiles)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    // With collectionsOnly set, only the top level (no parent) lists collection folders; deeper
    // levels always list plain sub-folders.
    const QStringList folders =
        m_setup.collectionsOnly && !parent ? FormCollection::collections(path) : FormCollection::subFolders(path);
    for (const QString &name : folders) {
        QTreeWidgetItem *node = addNode(parent, name, Role::Folder, m_setup.folderImage, Picture::Folder);
        // The placeholder child gives the folder an expand arrow before its content is read;
        // fillFolder replaces it.
        addNode(node, m_setup.placeholderText, Role::Placeholder, placeholderImage, Picture::Placeholder);
    }
    if (!withFiles)
        return;
    for (const FileKind &kind : std::as_const(m_setup.fileKinds))
        for (const QString &name : FormCollection::matchingFiles(path, fileMask + QLatin1Char('.') + kind.suffix))
            // the file's own spelling of the suffix, so that the path leads to it in any letter case
            addNode(parent, FormCollection::nodeText(name), Role::File, kind.image, kind.picture,
                    QFileInfo(name).suffix());
}

void FormTree::buildRoot()
{
    folder = WithBackslash(folder);
    // clear() and the new nodes change the current item, and the flag keeps onSelectionChanged
    // from reporting that.
    m_building = true;
    clear();
    addFolderContent(nullptr, folder, m_setup.rootPlaceholderImage, !m_setup.collectionsOnly);
    for (const QString &text : std::as_const(m_setup.builtIns))
        addNode(nullptr, text, Role::BuiltIn, m_setup.builtInImage, Picture::Form);
    m_building = false;
    emit rootBuilt();
    // No node is selected after the build, so listeners hear that there is no choice.
    updateChoice();
}

void FormTree::fillFolder(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // The flag's earlier value is restored, so a caller that already raised it keeps it raised.
    const bool wasBuilding = m_building;
    m_building = true;
    setUpdatesEnabled(false);
    // Removes the placeholder or the old content before the folder is read anew.
    qDeleteAll(node->takeChildren());
    addFolderContent(node, nodePath(node), m_setup.subPlaceholderImage, true);
    if (node->childCount() == 0)
        addNode(node, m_setup.placeholderText, Role::Placeholder, m_setup.emptyImage, Picture::Placeholder);
    setUpdatesEnabled(true);
    m_building = wasBuilding;
}

void FormTree::refresh(const QString &lastSelection)
{
    // Kept so that deleteIntoTrash can rebuild the tree with the same selection.
    m_lastSelection = lastSelection;
    buildRoot();
    if (!lastSelection.isEmpty()) {
        // every node of that text is selected in turn, the last one stays; only what is open is there to be
        // found, as in the tree the user sees
        QList<QTreeWidgetItem *> pending;
        // Breadth-first search over the nodes that are currently visible. Opening a match fills it
        // through itemExpanded (m_building is false here), and isExpanded then queues its new
        // children, so a match's sub-folders are searched too.
        for (int i = 0; i < topLevelItemCount(); ++i)
            pending << topLevelItem(i);
        while (!pending.isEmpty()) {
            QTreeWidgetItem *node = pending.takeFirst();
            // The text comparison is case-sensitive, unlike the one in selectFilePath.
            if (node->text(0) == lastSelection) {
                setCurrentItem(node);
                if (node->childCount() > 0)
                    node->setExpanded(true);
            }
            if (node->isExpanded())
                for (int i = 0; i < node->childCount(); ++i)
                    pending << node->child(i);
        }
        // Runs after the text search, so a file found by its path becomes the current node in the
        // end.
        if (m_setup.findFullPath)
            selectFilePath(lastSelection);
    }
    setFocus();
}

void FormTree::selectFilePath(const QString &path)
{
    // A caller may pass a file's full path: the folders down to it are opened and its node selected.
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (folder.isEmpty() || !file.startsWith(base, Qt::CaseInsensitive))
        return;
    QStringList parts = file.mid(base.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A file straight in the folder gives one part and is not looked for. For example, folder C:/F
    // and file C:/F/A/b.zoz give the parts "A" and "b.zoz".
    if (parts.size() < 2)
        return;
    const QString suffix = QFileInfo(file).suffix();
    parts.last() = FormCollection::nodeText(parts.last());
    QTreeWidgetItem *node = nullptr;
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        QTreeWidgetItem *found = nullptr;
        const int count = node ? node->childCount() : topLevelItemCount();
        for (int c = 0; c < count && !found; ++c) {
            QTreeWidgetItem *child = node ? node->child(c) : topLevelItem(c);
            if (child->text(0).compare(parts[i], Qt::CaseInsensitive) != 0)
                continue;
            // Only the last part must be a file node with the same suffix (case ignored); every
            // earlier part must be a folder node.
            if (last ? nodeRole(child) == Role::File &&
                           child->data(0, SuffixRole).toString().compare(suffix, Qt::CaseInsensitive) == 0
                     : nodeRole(child) == Role::Folder)
                found = child;
        }
        if (!found)
            return;
        node = found;
        if (!last) {
            // The folder is filled once here, and the flag stops the expansion from filling it a
            // second time.
            fillFolder(node);
            m_building = true;
            node->setExpanded(true);
            m_building = false;
        }
    }
    // The flag is down by now, so this selection reaches onSelectionChanged and updates the
    // choice.
    setCurrentItem(node);
    scrollToItem(node);
}

void FormTree::dropUnchosenCurrent()
{
    // a current node nobody selected (the tree's own pick on getting the focus) must not even look chosen
    QTreeWidgetItem *current = currentItem();
    // Drops the current node only when it is unselected and nothing else is selected either;
    // passing NoUpdate leaves the selection untouched.
    if (current && !current->isSelected() && selectedItems().isEmpty())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void FormTree::focusInEvent(QFocusEvent *event)
{
    // Only here: a mouse press, too, makes the clicked node current before it selects it, and dropping that
    // node would leave the first click of the user without a choice.
    QTreeWidget::focusInEvent(event);
    // Nodes set current by refresh or selectFilePath while building stay current.
    if (!m_building)
        dropUnchosenCurrent();
}

QTreeWidgetItem *FormTree::selectedNode() const
{
    QTreeWidgetItem *node = currentItem();
    // A current node that is not also selected yields nullptr, as in the focus case above.
    return node && node->isSelected() ? node : nullptr;
}

QString FormTree::choice() const
{
    const QTreeWidgetItem *node = selectedNode();
    switch (nodeRole(node)) {
    case Role::File:
        return nodePath(node) + QLatin1Char('.') + node->data(0, SuffixRole).toString();
    case Role::BuiltIn:
        return node->text(0);
    default:
        return QString();
    }
}

void FormTree::updateChoice()
{
    const QString chosen = choice();
    // The action is enabled for built-in entries as well as files, since both yield a non-empty
    // choice.
    m_delete->setEnabled(!chosen.isEmpty());
    emit choiceChanged(!chosen.isEmpty(), chosen);
}

void FormTree::onSelectionChanged()
{
    if (m_building)
        return;
    updateChoice();
    QTreeWidgetItem *node = selectedNode();
    // Opening the folder triggers itemExpanded, which fills it from disk.
    if (node && nodeRole(node) == Role::Folder)
        node->setExpanded(true); // a selected folder opens
}

bool FormTree::deleteIntoTrash(const QString &fileName)
{
    // An empty name or one that is not an existing file returns false without asking.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    TaskDialog dlg;
    dlg.title = m_setup.deleteTitle.isEmpty() ? ui().productName() : m_setup.deleteTitle;
    dlg.icon = DialogIcon::Warning;
    dlg.instruction = QStringLiteral("Ausgewähltes Formular löschen?");
    dlg.content = QStringLiteral("Möchten Sie das Formular <B>") + QFileInfo(fileName).fileName() +
                  QStringLiteral("</B> wirklich aus der Formularsammlung löschen?");
    // The custom buttons use the ids 100 and 101, and the dialog defaults to 101, so the question
    // falls back to cancelling.
    dlg.buttons = {{100, QStringLiteral("Formular löschen")}, {101, QStringLiteral("Abbrechen")}};
    dlg.standardButtons = ButtonNone;
    dlg.defaultButton = 101;
    if (ui().taskDialog(dlg) != 100)
        return false;
    DeleteToRecycleBin(fileName);
    // The current node is taken to be the file that was deleted.
    QTreeWidgetItem *node = currentItem();
    if (QTreeWidgetItem *parent = node ? node->parent() : nullptr) {
        m_building = true;
        // The parent becomes current before fillFolder deletes its children, which include the old
        // current node. The flag holds back the handlers until updateChoice reports once.
        setCurrentItem(parent);
        fillFolder(parent);
        parent->setExpanded(true);
        m_building = false;
        updateChoice();
    } else {
        // A file at the top level has no parent to refill, so the whole tree is built anew with
        // the remembered selection.
        refresh(m_lastSelection);
    }
    return true;
}

} // namespace kv
