#pragma once

#include <QObject>

class QLabel;
class QToolButton;
class QWidget;

// The paging of a list window: the page mode (1 one page, 0 every row), the current page, the last
// navigation and the page count of the last load; the five buttons "首页", "上一页", "下一页",
// "尾页", "全部"; the three status panels "总记录：", "总页数：", "当前页：".
//
// A button sets the integers and asks for a load (loadRequested); the window loads with pageMode()
// and page(), then calls showLoaded with what the load found, which enables the buttons, corrects
// the page and fills the panels. A new query (showing the window, a new filter) calls restart().
class Pager : public QObject
{
    Q_OBJECT
public:
    enum Navigation { First = 0, Prior = 1, Next = 2, Last = 3, All = 4 };

    // Which buttons are enabled: first, prior, next, last, all.
    struct Buttons {
        bool first = false;
        bool prior = false;
        bool next = false;
        bool last = false;
        bool all = false;
        bool operator==(const Buttons &) const = default;
    };

    // The buttons after a load of page (a navigation) that found pageCount pages, starting from the
    // buttons as they were (a rule leaves the buttons it does not name as they are); page is
    // corrected where the rules say so.
    static Buttons ButtonsAfterLoad(Buttons before, Navigation navigation, int &page, int pageCount);

    // Buttons and panels are made as children of parent; the window places them.
    explicit Pager(QWidget *parent);

    int pageMode() const { return m_pageMode; }
    int page() const { return m_page; }
    Navigation navigation() const { return m_navigation; }
    int pageCount() const { return m_pageCount; }

    // Page mode 1, page 1, navigation First, without asking for a load.
    void restart();
    // What a button does: sets the integers and asks for a load.
    void navigate(Navigation navigation);
    // After every load (also a failed one, with 0 and 0).
    void showLoaded(int totalRecords, int pageCount);
    // Rows the list gained (a saved new record) or lost (a delete) since its load: "总记录" counts
    // them; the pages stay as loaded until the next load.
    void addRecords(int delta);
    int totalRecords() const { return m_totalRecords; }

    QToolButton *SpBtFirst;
    QToolButton *SpBtPrior;
    QToolButton *SpBtNext;
    QToolButton *SpBtLast;
    QToolButton *SpBtAll;
    // "总记录：", "总页数：", "当前页：".
    QLabel *StatusPanels[3];

signals:
    void loadRequested();

private:
    Buttons m_buttons;
    int m_pageMode = 1;
    int m_page = 1;
    Navigation m_navigation = First;
    int m_pageCount = 0;
    int m_totalRecords = 0;
};
