#pragma once

// What the readers that ask the compositor over the session bus share: the portal's answer to a
// request, and what a failed bus call means for a capture.

#include "screenpick/screenapi.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tintwell {

/// The portal's answer to one request. It counts only on the request path computed before the
/// call, or on the handle the call returned where an older portal chose a path of its own.
class ResponseWaiter : public QObject
{
    Q_OBJECT

public:
    explicit ResponseWaiter(QString expectedPath);

    void setHandle(QString handle) { m_handle = std::move(handle); }
    bool answered() const { return m_answered; }
    uint response() const { return m_response; }
    const QVariantMap& results() const { return m_results; }

Q_SIGNALS:
    void answerArrived();

public Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results, const QDBusMessage& message);

private:
    QString m_expectedPath;
    QString m_handle;
    bool m_answered = false;
    uint m_response = 2;
    QVariantMap m_results;
};

/// What a failed bus call means for a capture: PortalMissing where nobody answers at that name,
/// path, interface or method, TimedOut where the answer did not come in time, otherwise.
CaptureFailure busFailure(const QDBusError& error, CaptureFailure otherwise);

} // namespace tintwell
