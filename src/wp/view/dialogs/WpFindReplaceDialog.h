#pragma once
// "Suchen" and "Ersetzen": the non-modal find and replace window of a paged view. It searches the body and
// the headers and footers from the caret on, wraps once to the start, selects each match and scrolls to it;
// it replaces one match or all of them (one undo step) and leaves protected text alone.
#include "wp/model/WpTextSearch.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::wp {

class WpPagedView;

class WpFindReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    // The window of the view (made on first use, one per view), shown and raised, with the selected text as
    // the search text when it is a single line.
    static WpFindReplaceDialog *showFind(WpPagedView *view, QWidget *parent = nullptr);
    static WpFindReplaceDialog *showReplace(WpPagedView *view, QWidget *parent = nullptr);

    WpFindReplaceDialog(WpPagedView *view, QWidget *parent = nullptr);

    // Find only, or find and replace.
    void setReplaceMode(bool on);
    bool replaceMode() const { return m_replaceMode; }
    void setSearchText(const QString &text);
    void setReplaceText(const QString &text);
    void setOptions(const WpSearchOptions &options);
    WpSearchOptions options() const;

public slots:
    // "Weitersuchen": selects the next match; once the whole document was searched "Der Suchbegriff wurde
    // nicht gefunden." is shown and the next search starts over. Returns whether a match was selected.
    bool findNext();
    // "Ersetzen": replaces the selected match (if the selection is one) and selects the next.
    bool replace();
    // "Alle ersetzen": replaces every match and tells how many; returns that number.
    int replaceAll();

private:
    static WpFindReplaceDialog *open(WpPagedView *view, QWidget *parent, bool replace);
    WpTextSearch::Filter editableFilter() const;
    void notFound();
    void updateButtons();

    QPointer<WpPagedView> m_view;
    bool m_replaceMode = false;
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replace = nullptr;
    QLabel *m_replaceLabel = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QCheckBox *m_wholeWord = nullptr;
    QPushButton *m_findButton = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    // One round through the document: where it began, whether it went past the end, and the last match shown
    // (a caret moved elsewhere starts a new round).
    bool m_searching = false;
    bool m_wrapped = false;
    WpPosition m_origin;
    WpTextRange m_last;
};

} // namespace kv::wp
