#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class QTextBrowser;
class QUrl;

// The welcome page "导航窗口": the navigator page, written out as Navigator/index.html each time
// the window opens and shown in a browser, whose pictures link to ribbon commands. A close request
// only minimises it: it stays for the whole session.
class TFrm_XT_Welcome : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_XT_Welcome(QWidget *owner = nullptr);

    QTextBrowser *CppWebBrowser1;

    // The link names of the page and the ribbon commands they run, in page order.
    static const QList<QPair<QString, QString>> &NavigatorLinks();
    // The page as it is written to Navigator/index.html.
    static QString NavigatorPage();

    // Decides about one navigation of the browser: returns true when it is cancelled. A target
    // whose last part does not contain "html" is cancelled; one of the link names (exact letter
    // case) also asks for its command.
    bool CppWebBrowser1BeforeNavigate2(const QUrl &url);

signals:
    // A link asked for the ribbon command with this caption.
    void commandRequested(const QString &caption);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void LoadPage();
};
