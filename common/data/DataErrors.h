#pragma once
#include <QString>

#include <stdexcept>

namespace qxd {

// An error the server or the data layer reported; what() and message() carry its text.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The connection to the server is gone; the main window ends the program on it.
class ConnectionLostError : public DataError {
public:
    using DataError::DataError;
};

} // namespace qxd
