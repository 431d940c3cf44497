#pragma once

#include <QWidget>

class QAction;
class QBoxLayout;
class QMenu;
class QTabWidget;
class QToolButton;

// A ribbon in the manner of office programs: a row of tabs, each holding groups of large buttons
// (icon above caption), and an application button at the left of the tabs that opens a menu.
// Buttons show QActions, so an action's text, icon, shortcut and enabled state are the button's.
class Ribbon : public QWidget
{
    Q_OBJECT
public:
    explicit Ribbon(QWidget *parent = nullptr);

    // The application button with caption and its (initially empty) menu.
    QMenu *setApplicationButton(const QString &caption);
    QToolButton *applicationButton() const { return m_appButton; }

    // Adds a tab and returns its index; later groups and buttons go to the last tab.
    int addTab(const QString &caption);
    // Starts a new group in the last tab (groups are divided by a line).
    void addGroup();
    // A large button for action in the last group of the last tab.
    QToolButton *addLargeButton(QAction *action);

    // The tab captions in order.
    QStringList tabCaptions() const;
    // The captions of the buttons of tab index, groups divided by an empty text.
    QStringList buttonCaptions(int index) const;

private:
    QTabWidget *m_tabs;
    QToolButton *m_appButton = nullptr;
    QBoxLayout *m_group = nullptr;
};
