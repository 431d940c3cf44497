#pragma once

#include <QString>

// A small INI file: UTF-8 text of [sections] holding key=value lines; lines starting with ';' are
// comments. Section and key names are found without regard to case and keep their spelling when a
// value is rewritten. Values are stored exactly as given (no quoting or escaping). A rewrite changes
// the bytes of the one line it writes: every other line, in whatever encoding another program wrote
// it, and every line break stay byte for byte as they were.
//
// Every call works on the current file: a read sees the file as it is now, a write changes one line
// and replaces the whole file atomically, so a failed write leaves the old file as it was and no
// two writers in this process lose each other's changes. A file is parsed once per version: reads
// of an unchanged file are look-ups. A missing file reads as empty and is created by the first
// write, readable by its owner only; a rewrite keeps the file's mode. A UTF-8 byte-order mark is
// accepted and kept. A file larger than MaxFileSize is no settings file: it reads as unreadable.
class IniFile
{
public:
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    // True when the file exists and is larger than MaxFileSize (it is then neither parsed nor rewritten).
    bool isTooLarge() const;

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
