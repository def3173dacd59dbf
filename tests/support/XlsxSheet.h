#pragma once
// The first worksheet of an .xlsx file read back from its zip, as rows of cell
// texts: what the exports wrote, as a spreadsheet program would read it.
#include <QFile>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

namespace qxd::test {

// One member of a zip file, or an empty array when it is missing.
inline QByteArray zipMember(const QString& zipPath, const char* member)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray data;
    zip_stat_t stat;
    if (zip_stat(archive, member, 0, &stat) == 0) {
        if (zip_file_t* file = zip_fopen(archive, member, 0)) {
            data.resize(qsizetype(stat.size));
            if (zip_fread(file, data.data(), stat.size) != zip_int64_t(stat.size))
                data.clear();
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return data;
}

// The first worksheet as rows of cell texts (numbers as written in the file),
// whether its strings are shared or inline.
inline QList<QStringList> readSheet(const QString& xlsxPath)
{
    QStringList shared;
    QXmlStreamReader strings(zipMember(xlsxPath, "xl/sharedStrings.xml"));
    while (strings.readNextStartElement() || !strings.atEnd()) {
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            shared.append(QString());
        else if (strings.isStartElement() && strings.name() == QLatin1String("t") && !shared.isEmpty())
            shared.last() += strings.readElementText();
        else
            strings.readNext();
    }

    QList<QStringList> rows;
    QXmlStreamReader sheet(zipMember(xlsxPath, "xl/worksheets/sheet1.xml"));
    int column = 0;
    QString type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == QLatin1String("row")) {
            rows.append(QStringList());
        } else if (sheet.name() == QLatin1String("c")) {
            const QString ref = sheet.attributes().value(QLatin1String("r")).toString();
            column = 0;
            for (const QChar c : ref) {
                if (!c.isLetter())
                    break;
                column = column * 26 + (c.unicode() - 'A' + 1);
            }
            --column;
            type = sheet.attributes().value(QLatin1String("t")).toString();
            while (rows.last().size() <= column)
                rows.last().append(QString());
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            rows.last()[column] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        } else if (sheet.name() == QLatin1String("t")) {
            rows.last()[column] = sheet.readElementText();
        }
    }
    return rows;
}

} // namespace qxd::test
