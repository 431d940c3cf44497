#pragma once

#include "core/data/SaveEngine.h"
#include "core/data/SlipLineAmounts.h"
#include "platform/db/MemTable.h"

#include <QDate>
#include <QList>
#include <QString>

// What a slip frame saves, taken on the GUI thread before the save worker starts, so the worker
// never reads a widget; and the save request built from it for SaveBillData.

// The header columns filled from the boxes, in the order the request lists them.
const QStringList &SlipBoxColumns();

struct SlipSnapshot {
    int billType = 0;  // 0 with lines, 1 without
    int editMode = 0;  // 0 new slip, 1 stored slip
    qint64 slipId = 0;
    QDate billDate;
    QString billCode;
    bool billCodeProposed = false;  // billCode is the number the window proposed, not one typed
    QStringList boxTexts;  // one per SlipBoxColumns()
    db::MemTable master;   // the stored header of a stored slip
    db::MemTable lines;    // the lines with their change log
    double totalQty = 0;
    double totalAmt = 0;
    QString capitals;  // the total in capitals
    bool printAfterSave = false;
    int styleId = 0;
};

// The first reason the slip cannot be saved, in the order the operator is told, or the empty text.
// payeeCaption and itemCaption are the labels' captions without their colon.
[[nodiscard]] QString ValidateSlip(const SlipSnapshot &slip, const QString &payeeCaption, const QString &itemCaption);

// The request for slip, or false when a stored slip has nothing to save.
bool BuildSlipSaveRequest(const SlipSnapshot &slip, SaveRequest &request);

// The text a save answers: "" saved (newSlipId the slip's key, storedCode, when given, the number
// it was stored under), "no" nothing to save, else the message to show ("保存失败！" for any
// failure, also one before the request was built).
[[nodiscard]] QString SaveSlip(const SlipSnapshot &slip, qint64 &newSlipId, QString *storedCode = nullptr);
