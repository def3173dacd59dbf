#pragma once
// iCalendar files (RFC 5545) of all-day events, as calendar programs import
// them: a writer, and a reader just strong enough to read such a file back.
//
//     CalendarEvent event;
//     event.uid = "YY00000001@appointments.qxd.invalid";
//     event.date = QDate(2024, 5, 6);
//     event.summary = "回访";
//     QSaveFile file(path); ... file.write(writeICalendar({ event }, productId));
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qxd {

struct CalendarEvent {
    QString uid;
    QDateTime stamp; // when the file was made; written in UTC
    QDate date; // the event lasts this whole day
    QString summary;
    QString location; // not written when empty
    QString description; // not written when empty
    int alarmDaysBefore = -1; // a display alarm this many days ahead; none when negative
};

// The calendar: VCALENDAR (VERSION 2.0, `productId`), one VEVENT per event;
// lines end in CRLF and are folded at 75 octets.
QByteArray writeICalendar(const QList<CalendarEvent>& events, const QString& productId);

// A TEXT value with backslash, semicolon, comma and line breaks escaped, and back.
QString escapeICalendarText(const QString& text);
QString unescapeICalendarText(const QString& text);

// One content line (UTF-8, without line break) as physical lines of at most 75
// octets each, CRLF-terminated; a continuation starts with a blank and no
// UTF-8 sequence is split.
QByteArray foldICalendarLine(const QByteArray& line);

// A property as read: name in upper case, parameters as written ("VALUE=DATE"),
// the value still escaped.
struct ICalendarProperty {
    QString name;
    QStringList parameters;
    QString value;
};

// A component as read (VCALENDAR, VEVENT, VALARM ...), with the components
// inside it.
struct ICalendarComponent {
    QString name;
    QList<ICalendarProperty> properties;
    QList<ICalendarComponent> components;

    // The first property of this name, or null.
    const ICalendarProperty* property(const QString& name) const;
    // Its value as written, or unescaped as TEXT; empty when absent.
    QString value(const QString& name) const;
    QString text(const QString& name) const;
};

// Reads a calendar file: unfolds the lines and nests BEGIN/END. False with the
// reason in *error for a file that is not one calendar.
bool readICalendar(const QByteArray& data, ICalendarComponent* calendar, QString* error = nullptr);

} // namespace qxd
