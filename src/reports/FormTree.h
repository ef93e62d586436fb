#pragma once
// The tree both form choosers show: the folders of a forms folder, filled one level at a time as they are
// opened, the files of the kinds a chooser offers (listed under their name up to the first "."), the built-in
// entries that have no file, and what a choice of node yields. It keeps the choosers' common rules: only a
// node the user selected is a choice, a selected folder opens, a right click selects and offers "Formular
// löschen", which moves the chosen file into the trash after asking.
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

class QAction;
class QMenu;

namespace kv {

class FormTree : public QTreeWidget
{
    Q_OBJECT

public:
    enum class Role { Folder, File, BuiltIn, Placeholder };
    enum class Picture { Folder, Form, Template, Placeholder };

    struct FileKind
    {
        QString suffix; // without the dot, e.g. "zoz"
        int image = 0;
        Picture picture = Picture::Form;
    };

    // What tells one chooser's tree from the other's. The image numbers are what each chooser reports for its
    // nodes.
    struct Setup
    {
        QString placeholderText;      // the line under a folder that shows nothing
        QList<FileKind> fileKinds;    // listed in this order after the sub-folders of a folder
        bool collectionsOnly = false; // the top level lists the collection folders only (no reserved ones, no files)
        QStringList builtIns;         // top-level entries after the files, chosen by their text
        int folderImage = 0;
        int builtInImage = 3;
        int rootPlaceholderImage = 4; // under a top-level folder before it is opened
        int subPlaceholderImage = 3;  // under a deeper folder before it is opened
        int emptyImage = 4;           // under an opened folder with nothing to show
        bool findFullPath = false;    // the last selection may be the full path of a file below the folder
        QString deleteTitle;          // title of the delete question; empty: the product name
    };

    explicit FormTree(const Setup &setup, QWidget *parent = nullptr);

    // The folder shown and the name mask its files must match ("*" for all), set before the tree is built.
    QString folder;
    QString fileMask = QStringLiteral("*");

    static QIcon icon(Picture picture);
    static int nodeImage(const QTreeWidgetItem *node);
    static Role nodeRole(const QTreeWidgetItem *node);
    // The folder followed by the texts of the node's ancestors from the top down to the node, "/"-joined.
    QString nodePath(const QTreeWidgetItem *node) const;

    // Shows the message about a missing folder; false when it is missing.
    bool checkFolder() const;
    // Builds the top level; the folders are filled when they are opened.
    void buildRoot();
    // Fills the folder node anew from its folder.
    void fillFolder(QTreeWidgetItem *node);
    // Builds the top level and selects the nodes whose text is lastSelection (the last one found stays), and
    // opens them; gets the focus.
    void refresh(const QString &lastSelection);

    // The node the user selected, nullptr when none.
    QTreeWidgetItem *selectedNode() const;
    // What the selected node chooses: a file's full path, a built-in entry's text; empty for nothing.
    QString choice() const;

    // Asks and moves fileName into the trash; the folder it was listed in is filled anew. True when deleted.
    bool deleteIntoTrash(const QString &fileName);

    QMenu *menu() const { return m_menu; }
    QAction *deleteAction() const { return m_delete; }

signals:
    // The selection changed: chosen tells whether the selected node is a choice, choice what it yields.
    void choiceChanged(bool chosen, const QString &choice);
    // The top level was built anew.
    void rootBuilt();
    // A choice was double-clicked.
    void choiceActivated();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &text, Role role, int image, Picture picture,
                             const QString &suffix = QString());
    void addFolderContent(QTreeWidgetItem *parent, const QString &path, int placeholderImage, bool withFiles);
    void selectFilePath(const QString &path);
    void dropUnchosenCurrent();
    void updateChoice();
    void onSelectionChanged();

    Setup m_setup;
    QString m_lastSelection;
    QMenu *m_menu = nullptr;
    QAction *m_delete = nullptr;
    bool m_building = false;
};

} // namespace kv
