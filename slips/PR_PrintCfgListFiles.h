#pragma once

#include <QByteArray>
#include <QString>

// The template files behind the print styles: the shipped default of each slip kind in Print_bak,
// and the reading, checking, writing and deleting of a style's file in Print. A template chosen by
// the operator is user input: it is read within a size limit and accepted only when the report
// engine loads it.

inline const QString InvalidTemplateText = QStringLiteral("所选文件不是有效的样式文件！");
inline const QString InvalidStyleFileNameText = QStringLiteral("样式文件名称无效！");

// The default template of slip kind 0 (with lines) or 1 (without) in Print_bak.
QString DefaultTemplatePath(int kind);

// The bytes of the template file at path; false when it is not a readable file within the size
// limit. A link is never followed: what is read is the file that was opened under the name.
bool ReadTemplateBytes(const QString &path, QByteArray &bytes);
// Empty when the report engine loads bytes as a template, else InvalidTemplateText (the reason in
// the error log).
QString CheckTemplateBytes(const QByteArray &bytes, const QString &origin);

// Replaces or creates the file at path with bytes in one step (temporary file, then rename): a
// failure leaves the old file as it was, and nothing is written through a link (a link at path is
// refused). False on failure, the cause in the error log.
bool WriteTemplateFile(const QString &path, const QByteArray &bytes);

// Deletes the style printcfgid together with its template file printFile: the file is moved aside
// first, so that a file which cannot go keeps its row, and a row which cannot go gets its file back.
// A name that leads out of Print is no file of the style and is left alone. Empty text when both
// went, else the message.
QString DeleteStyleWithFile(qint64 printcfgid, const QString &printFile);
