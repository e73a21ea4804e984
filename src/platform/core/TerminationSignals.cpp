#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> endingSignals{SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe the handler wakes the event loop through; -1 while nobody listens.
volatile std::sig_atomic_t wakeDescriptor = -1;
std::array<struct sigaction, endingSignals.size()> earlierHandlers{};

// Only async-signal-safe calls: one byte naming the signal into a pipe that never blocks.
extern "C" void onEndingSignal(int number)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    if (wakeDescriptor >= 0) {
        // A full pipe already holds a wake-up: a byte lost there loses nothing.
        const ssize_t written = ::write(wakeDescriptor, &byte, 1);
        static_cast<void>(written);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    Q_ASSERT_X(wakeDescriptor < 0, "TerminationSignals", "one at a time");
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readArrived);
    wakeDescriptor = m_pipe[1];
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < endingSignals.size(); ++i)
        ::sigaction(endingSignals[i], &action, &earlierHandlers[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (m_pipe[0] < 0)
        return;
    for (std::size_t i = 0; i < endingSignals.size(); ++i)
        ::sigaction(endingSignals[i], &earlierHandlers[i], nullptr);
    wakeDescriptor = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

bool TerminationSignals::hasArrived()
{
    if (m_pipe[0] >= 0)
        readArrived();
    return m_arrived;
}

void TerminationSignals::readArrived()
{
    unsigned char byte = 0;
    while (::read(m_pipe[0], &byte, 1) == 1) {
        m_arrived = true;
        Q_EMIT arrived(byte);
    }
}

#include "moc_TerminationSignals.cpp"
