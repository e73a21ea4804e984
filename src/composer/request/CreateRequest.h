#pragma once

#include <QObject>
#include <QQmlEngine>

// The process-wide request to open the post composer: the tab bar's create button raises it and the
// feed screen, which hosts the composer, answers and lowers it. Reached as
// Platform::current().shared<CreateRequest>() and as the QML singleton CreateRequest.
class CreateRequest : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    // True from the request until the composer has taken it; false at creation.
    Q_PROPERTY(bool pending READ pending WRITE setPending NOTIFY pendingChanged)

public:
    CreateRequest() = default;

    static CreateRequest &shared();
    bool pending() const { return m_pending; }
    void setPending(bool pending);

Q_SIGNALS:
    void pendingChanged();

private:
    bool m_pending = false;
};

// Makes QML's singleton CreateRequest the platform's shared object: QML would construct a second one of
// a default-constructible type itself.
struct CreateRequestSingleton
{
    Q_GADGET
    QML_FOREIGN(CreateRequest)
    QML_NAMED_ELEMENT(CreateRequest)
    QML_SINGLETON

public:
    // The shared request, owned by the platform (not by the QML engine).
    static CreateRequest *create(QQmlEngine *, QJSEngine *);
};
