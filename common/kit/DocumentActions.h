#pragma once
#include "common/net/DocumentTransfer.h"

class QWidget;

namespace qxd {

// The document operations of the forms, on the client's server connection:
// transfers longer than about a second show a progress dialog with 取消, and a
// failure is thrown as DataError (ConnectionLostError when the connection
// broke), so RunShowingFailure reports it. Each returns false when the user
// cancelled; nothing is then left on the server.

// Uploads `localFile` and stores it with its T_FILE `row`.
bool storeDocument(
    QWidget* parent, const QString& localFile, DocumentTransfer::Save mode, const QCborMap& row);
// Downloads document `number` into this user's cache folder under its
// original name and opens it with the desktop's program for its type.
bool openDocument(QWidget* parent, const QString& number);
// Deletes the document's row and stored file; returns a notice for the user
// (a file that was already missing), or empty.
QString deleteDocument(const QString& number);

} // namespace qxd
