#pragma once
#include <QString>

namespace qxd {

// What the footer row shows under one column.
struct FooterCell {
    enum class Kind { None, Text, Count, Sum };
    Kind kind = Kind::None;
    QString text; // for Kind::Text

    static FooterCell fixedText(const QString& text) { return { Kind::Text, text }; }
    static FooterCell rowCount() { return { Kind::Count, {} }; }
    static FooterCell sum() { return { Kind::Sum, {} }; }
};

// One column of a DataGrid as a form declares it.
struct GridColumn {
    QString fieldName; // found in the data set case-insensitively
    QString title; // header text; the field name when empty
    int width = 0; // pixels; 0 = the grid's default width
    QString displayFormat; // number or date mask (GridFormat.h); empty = AsString
    bool visible = true;
    FooterCell footer;
};

} // namespace qxd
