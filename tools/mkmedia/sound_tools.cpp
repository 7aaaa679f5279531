/*
 * Runs batches of external programs several at a time, and prepares and loads the wave files used
 * with them. runAll takes program and argument pairs; soxToFloat builds arguments that can go into
 * such a pair, for a one-channel 32-bit float file at kRate. readWaveFile brings a finished file
 * into memory.
 */
#include "sound_tools.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <deque>
#include <memory>

namespace mkmedia::snd {

// Starts jobs in list order and stops at the first failure it meets, with the program's own output
// in *error. parallel must be at least 1, since the wait takes running.front(). progress is called
// on the calling thread, after successes only.
bool runAll(const std::vector<Job>& jobs, int parallel, QString* error,
            const std::function<void(size_t done)>& progress) {
    std::deque<size_t> queue;
    for (size_t i = 0; i < jobs.size(); ++i) queue.push_back(i);
    std::vector<std::pair<size_t, std::unique_ptr<QProcess>>> running;
    size_t done = 0;
    bool ok = true;
    while (ok && (!queue.empty() || !running.empty())) {
        while (!queue.empty() && int(running.size()) < parallel) {
            const size_t i = queue.front();
            queue.pop_front();
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(jobs[i].first, jobs[i].second);
            running.emplace_back(i, std::move(p));
        }
        // Wait for the oldest; the others keep running meanwhile.
        auto& [index, proc] = running.front();
        const bool started = proc->waitForStarted(-1) || proc->state() != QProcess::NotRunning;
        proc->waitForFinished(-1);
        if (!started || proc->exitStatus() != QProcess::NormalExit || proc->exitCode() != 0 ||
            proc->error() == QProcess::FailedToStart) {
            const QString out = QString::fromLocal8Bit(proc->readAll()).trimmed();
            *error =
                proc->error() == QProcess::FailedToStart
                    ? QStringLiteral("cannot run %1").arg(jobs[index].first)
                    : QStringLiteral("%1 %2 failed:\n%3").arg(jobs[index].first, jobs[index].second.join(u' '), out);
            ok = false;
        }
        running.erase(running.begin());
        ++done;
        if (ok && progress) progress(done);
    }
    // Reached with processes left only after a failure.
    for (auto& r : running) r.second->kill(), r.second->waitForFinished(2000);
    return ok;
}

// The caller's effects come first in the chain, so they work on the input's own rate and channels.
QStringList soxToFloat(const QString& in, const QString& out, const QStringList& effects) {
    // -R: reproducible; -G: guard against clipping in the rate conversion
    // (the sound is levelled afterwards anyway).
    return QStringList{
               QStringLiteral("-R"), QStringLiteral("-G"), in, QStringLiteral("-e"), QStringLiteral("floating-point"),
               QStringLiteral("-b"), QStringLiteral("32"), out} +
           effects +
           QStringList{QStringLiteral("channels"), QStringLiteral("1"), QStringLiteral("rate"), QStringLiteral("-v"),
                       QString::number(kRate)};
}

// A file that cannot be opened gives empty samples and leaves *rate untouched.
Samples readWaveFile(const QString& path, int* rate) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return readWave(f.readAll(), rate);
}

int cores() { return std::max(1, QThread::idealThreadCount()); }

}  // namespace mkmedia::snd
