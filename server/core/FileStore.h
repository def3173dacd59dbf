#pragma once
#include <QByteArray>
#include <QString>

namespace qxd {

// The document store QXDFile/ below the program folder. Reads and writes stay
// inside it: a client names a stored file, never an arbitrary path on the server.
class FileStore {
public:
    explicit FileStore(const QString& programFolder);

    QString folder() const { return m_folder; } // absolute, ends in '/'
    // Creates the folder when missing.
    bool ensureFolder(QString* error) const;
    // Reads a stored file, named by its full path (as GetDir + name) or by its
    // name; refuses anything that resolves outside the store.
    bool read(const QString& pathName, QByteArray* bytes, QString* error) const;
    // Stores bytes under a plain file name, replacing an existing file; the
    // file is written beside and renamed into place, so it is never half written.
    bool save(const QString& fileName, const QByteArray& bytes, QString* error) const;

    static bool isPlainFileName(const QString& name);
    // True when the store's file of this plain name is a link or resolves
    // outside the store: such a file is never read or written through.
    bool leadsOutside(const QString& fileName) const;
    // A hidden work file of the store (an upload under way, a file set aside);
    // never a document's name, and removed by removeLeftovers().
    static QString temporaryName(const QString& kind);
    // Removes the work files a server that ended abruptly left behind. Only
    // while no server object serves this folder; returns how many went.
    int removeLeftovers() const;

private:
    QString m_folder;
};

} // namespace qxd
