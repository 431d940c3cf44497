#pragma once

#include <QWidget>

// The base of every module window, an MDI child of the main window: it opens at the main window's
// client size and never smaller than 835 x 500, selects its bottom tab whenever it becomes active
// and removes the tab when it goes, closes on Esc, refuses to close while one of its jobs runs,
// and frees itself when closed. The derived window names itself by its caption.
class ModuleWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ModuleWindow(const QString &caption, QWidget *parent = nullptr);
};

// Makes window a module window as above (for kit windows that derive from another base).
void MakeModuleWindow(QWidget *window);
