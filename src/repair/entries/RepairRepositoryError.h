#pragma once

#include <QString>

#include <exception>

// A server answer or a fetched result of the repair guides that cannot be used. Its description is
// German on every device.
class RepairRepositoryError : public std::exception
{
public:
    enum class Kind { invalidResponse };

    static RepairRepositoryError invalidResponse() { return RepairRepositoryError(Kind::invalidResponse); }

    Kind kind() const { return m_kind; }
    QString description() const;
    const char *what() const noexcept override;

private:
    explicit RepairRepositoryError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
};

// The text a repair screen shows for any failure: the backend client's message, the repair error's
// description, the research time-out or lost-listener text, or a general text for anything else.
QString describeRepairFailure(const std::exception_ptr &failure);
