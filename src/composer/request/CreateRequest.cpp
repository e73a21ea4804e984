/*
 * Keeps one pending flag for C++ and QML alike in a single object held by the platform.
 */
#include "CreateRequest.h"

#include "Platform.h"

CreateRequest &CreateRequest::shared()
{
    return Platform::current().shared<CreateRequest>();
}

CreateRequest *CreateRequestSingleton::create(QQmlEngine *, QJSEngine *)
{
    CreateRequest *request = &CreateRequest::shared();
    // Otherwise the QML engine could delete an object the platform still hands out.
    QJSEngine::setObjectOwnership(request, QJSEngine::CppOwnership);
    return request;
}

void CreateRequest::setPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    Q_EMIT pendingChanged();
}

#include "moc_CreateRequest.cpp"
