#pragma once

#include <QString>
#include <stdexcept>

// Base of every error the utility units raise. The text follows the house
// form "Class.Operation: what went wrong" so a report names its origin.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A read past the end of a buffer, a negative or impossible length: the data
// is not what it claims to be.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};
