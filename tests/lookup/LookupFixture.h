/*
 * Gives the lookup tests a host window with two popup panels, a frame in each, and a PopupEdit
 * that drops the first panel down. A test prepares its rows, runs SetupOneQuery or SetupTwoQuery,
 * waits for the load, then types and reads the list through the helpers here.
 */
#pragma once

#include "core/lookup/AA_OneQuery.h"
#include "tests/support/DataFileAccess.h"
#include "core/lookup/AA_TwoQuery.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/PopupEdit.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitTimes.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// A host form as the slip windows build it: one popup panel per frame, the frames inside, boxes
// that drop the panels down.
class LookupFixture : public ::testing::Test
{
protected:
    LookupFixture()
    {
        host.resize(800, 600);
        // The loop runs over addresses of the members so that each new panel is stored in its own
        // pointer. Qt::Popup makes the panels windows of their own although host is their parent.
        for (QWidget **panel : {&oneQueryPanel, &twoQueryPanel}) {
            *panel = new QWidget(&host, Qt::Popup);
            (*panel)->resize(300, 260);
            new QVBoxLayout(*panel);
        }
        oneQuery = new TFrm_AA_OneQuery(oneQueryPanel);
        oneQueryPanel->layout()->addWidget(oneQuery);
        twoQuery = new TFrm_AA_TwoQuery(twoQueryPanel);
        twoQueryPanel->layout()->addWidget(twoQuery);
        box = new PopupEdit(&host);
        box->setPopupPanel(oneQueryPanel);
        host.show();
    }

    void setKeepTypedText(bool on)
    {
        // Starts from the current settings so that publishing changes this one flag and keeps the
        // rest.
        SystemSettings settings = CurrentSettings();
        settings.KeepTypedBoxTextFlag = on;
        PublishSettings(settings);
    }

    static void waitLoaded(LookupFrame *frame)
    {
        // A timeout fails the test but returns only from this helper; the caller goes on with its
        // next line.
        ASSERT_TRUE(QTest::qWaitFor([frame] { return !frame->isLoading(); }, kSettleMs));
    }

    // Types text into the frame's search box as a user would and waits for the list.
    static void search(LookupFrame *frame, const QString &text)
    {
        // Emptying the box can start a load of its own. It is waited out first, so the list read
        // afterwards belongs to the typed text.
        frame->Edit1->clear();
        waitLoaded(frame);
        TypeText(frame->Edit1, text);
        waitLoaded(frame);
    }

    static QStringList names(const LookupFrame *frame)
    {
        QStringList result;
        for (int row = 0; row < frame->FDM_Pop.rowCount(); ++row)
            result << frame->FDM_Pop.value(row, QStringLiteral("name")).toString();
        return result;
    }

    TempProgramFolder folder;
    DialogScript script;
    // Declared after folder and script and therefore destroyed before them. The raw pointers below
    // belong to host through Qt parents and are not deleted by hand.
    QWidget host;
    QWidget *oneQueryPanel = nullptr;
    QWidget *twoQueryPanel = nullptr;
    TFrm_AA_OneQuery *oneQuery = nullptr;
    TFrm_AA_TwoQuery *twoQuery = nullptr;
    PopupEdit *box = nullptr;
};
