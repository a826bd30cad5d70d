#pragma once

#include "platform/ProfileEncoding.h"
#include "platform/ProfileFile.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace qz::fuzz {

// The profile-file layout done the plain way, to check the streaming reader
// and writer against: the whole file in memory, split into lines at once.
class ProfileModel {
public:
    explicit ProfileModel(QByteArray bytes);

    // What the reader should give for `key` in `section`, cut to 254 characters;
    // empty when the key is missing.
    QString value(const QString& section, const QString& key) const;

    // The whole file after `entries` were written into `section`; nullopt when
    // the writer must refuse them and leave the file as it was.
    std::optional<QByteArray> written(const QString& section, const QList<platform::ProfileFile::Entry>& entries) const;

    // What the line that a write makes for `key` and `value` reads back as.
    QString readBack(const QString& key, const QString& value) const;

private:
    struct Line {
        qsizetype begin = 0;
        qsizetype contentEnd = 0;
        qsizetype end = 0;
    };

    QString text(qsizetype begin, qsizetype contentEnd) const;
    QString text(const Line& line) const { return text(line.begin, line.contentEnd); }

    QByteArray bytes_;
    platform::ProfileEncoding encoding_ = platform::ProfileEncoding::Ansi;
    qsizetype mark_ = 0;
    qsizetype unit_ = 1;
    std::vector<Line> lines_;
};

} // namespace qz::fuzz
