#pragma once
#include <QString>

#include <zip.h>

namespace qxd {

// An open libzip archive that is discarded (nothing written) unless closed.
class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // False with *error for a file that is missing or no zip archive.
    bool open(const QString& path, int flags, QString* error)
    {
        int code = 0;
        m_zip = zip_open(path.toUtf8().constData(), flags, &code);
        if (m_zip)
            return true;
        zip_error_t reason;
        zip_error_init_with_code(&reason, code);
        *error = QStringLiteral("无法打开 %1：%2").arg(path, QString::fromUtf8(zip_error_strerror(&reason)));
        zip_error_fini(&reason);
        return false;
    }
    // Writes the archive; on failure nothing is left in its place.
    bool close(QString* error)
    {
        if (zip_close(m_zip) == 0) {
            m_zip = nullptr;
            return true;
        }
        *error = errorString();
        return false;
    }
    zip_t* get() const { return m_zip; }
    QString errorString() const { return QString::fromUtf8(zip_strerror(m_zip)); }

private:
    zip_t* m_zip = nullptr;
};

} // namespace qxd
