#pragma once

#include <QByteArray>
#include <QString>

namespace sheet {

// A compound document (the OLE2 container of Office 97-2003 files, version 3, 512-byte sectors)
// holding one stream in its root storage.
QByteArray BuildCompoundFile(const QString &streamName, const QByteArray &stream);

} // namespace sheet

namespace sheet {

// The stream named name (compared without regard to case) in the root storage of a compound
// document of either sector size. The file is user input: every sector number, chain and size is
// checked against the file, so a damaged one gives a reason, never a read outside it or a loop.
// Empty text on success.
[[nodiscard]] QString ReadCompoundStream(const QByteArray &file, const QString &name, QByteArray *stream);

} // namespace sheet
