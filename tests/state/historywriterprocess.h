#pragma once

// Another Tintwell storing picks into the test's store from a process of its own
// (historywriter.cpp): it answers one line for each line sent. TINTWELL_HISTORY_WRITER names the
// program.

#include <QByteArray>
#include <QProcess>

class HistoryWriter
{
public:
    ~HistoryWriter()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished();
    }

    /// Starts it and waits until it is ready.
    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TINTWELL_HISTORY_WRITER), {});
        return m_process.waitForStarted() && answer() == "ready";
    }

    /// Sends one line without waiting for the answer.
    bool send(const QByteArray& line)
    {
        m_process.write(line + '\n');
        return m_process.waitForBytesWritten(30000);
    }

    /// The next line it answers; empty after 60 s without one.
    QByteArray answer()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(60000))
                return {};
        return m_process.readLine().trimmed();
    }

    /// Closes its input and tells whether it then ended of itself, as it should.
    bool endsCleanly()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(30000) && m_process.exitStatus() == QProcess::NormalExit
               && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};
