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

    /// Starts it, behind prefix where given (another user, say), and waits until it is ready.
    bool start(const QStringList& prefix = {},
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setProcessEnvironment(environment);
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
