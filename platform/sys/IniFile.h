#pragma once

#include <QString>

// A small INI file: UTF-8 text of [sections] holding key=value lines; lines starting with ';' are
// comments. Section and key names are found without regard to case and keep their spelling when a
// value is rewritten. Values are stored exactly as given (no quoting or escaping).
//
// Every call works on the current file: a read sees the file as it is now, a write changes one line
// and replaces the whole file atomically, so a failed write leaves the old file as it was and no
// two writers in this process lose each other's changes. A file is parsed once per version: reads
// of an unchanged file are look-ups. A missing file reads as empty and is created by the first
// write, readable by its owner only; a rewrite keeps the file's mode. A UTF-8 byte-order mark is
// accepted and kept.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    // The stored value, or def when the section or key is missing.
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    // The stored value as a decimal integer, or def when missing, empty or not a number.
    int readInteger(const QString &section, const QString &key, int def = 0) const;

    // Sets the value (adding the key and section when missing). False when the file could not be
    // read or written, or when a name or the value cannot be stored on one line.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);

private:
    QString m_path;
};
