#pragma once

// Another running Tintwell window in a process of its own (slotinstance.cpp), sharing the slot
// store with the test: it answers one line for each line sent. TINTWELL_SLOT_INSTANCE names the
// program.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

class SlotInstance
{
public:
    ~SlotInstance()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished();
    }

    /// Starts it, behind prefix where given (another user, say), in folder where given, and waits
    /// until it is ready.
    bool start(const QStringList& prefix = {},
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
               const QString& folder = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setProcessEnvironment(environment);
        if (!folder.isEmpty())
            m_process.setWorkingDirectory(folder);
        const QStringList command = prefix + QStringList{QStringLiteral(TINTWELL_SLOT_INSTANCE)};
        m_process.start(command.first(), command.mid(1));
        return m_process.waitForStarted() && answer() == "ready";
    }

    /// Sends one line and gives the answer.
    QByteArray ask(const QByteArray& line)
    {
        m_process.write(line + '\n');
        return answer();
    }

    /// Sends one line without waiting for the answer.
    bool send(const QByteArray& line)
    {
        m_process.write(line + '\n');
        return m_process.waitForBytesWritten(30000);
    }

    /// Asks it to end as a session's end or a `kill` does (SIGTERM), and tells whether it then
    /// ended of itself, with status 0.
    bool endsOnTermination()
    {
        m_process.terminate();
        return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit
               && m_process.exitCode() == 0;
    }

    /// Closes its input and tells whether it then ended of itself, as it should.
    bool endsCleanly()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(30000) && m_process.exitStatus() == QProcess::NormalExit
               && m_process.exitCode() == 0;
    }

private:
    QByteArray answer()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                return {};
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
};
