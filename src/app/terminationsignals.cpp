#include "app/terminationsignals.h"

#include "core/utils/logger.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const Logger logger("TerminationSignals");

// The socket pair: the handler writes into [0], the notifier reads [1]. -1 while no instance
// has the handlers.
int pipeEnds[2] = { -1, -1 };

extern "C" void onTerminationSignal(int number)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    // Non-blocking: with the pipe full the signal is already on its way to the loop.
    const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    static_cast<void>(written);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (pipeEnds[0] != -1)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
        logger.warning(QStringLiteral("No socket pair for the termination signals: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno))));
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume, so the rest of the app never sees EINTR for this.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &m_previousTerminate);
    sigaction(SIGINT, &action, &m_previousInterrupt);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    sigaction(SIGTERM, &m_previousTerminate, nullptr);
    sigaction(SIGINT, &m_previousInterrupt, nullptr);
    m_notifier.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::readPending()
{
    char numbers[16];
    ssize_t count = 0;
    while ((count = ::read(pipeEnds[1], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(numbers[i]);
    }
}
