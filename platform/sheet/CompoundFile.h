#pragma once

#include <QByteArray>
#include <QString>

namespace sheet {

// A compound document (the OLE2 container of Office 97-2003 files, version 3, 512-byte sectors)
// holding one stream in its root storage.
QByteArray BuildCompoundFile(const QString &streamName, const QByteArray &stream);

} // namespace sheet
