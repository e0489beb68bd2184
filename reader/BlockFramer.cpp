/*
 * Collects received bytes and hands them out as blocks, cut either at kMaxBlock bytes in Feed or,
 * when the shared timer fires SilenceElapsed, at silence. Reset clears both the buffer and the
 * wait.
 */
#include "reader/BlockFramer.h"

#include "reader/OneShotTimer.h"

#include <QVector>

BlockFramer::BlockFramer(OneShotTimer& silence, QObject* parent) : QObject(parent), m_silence(silence)
{
    connect(&m_silence, &OneShotTimer::timeout, this, &BlockFramer::SilenceElapsed);
}

void BlockFramer::Feed(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_pending += bytes;
    // Full blocks are cut before any is handed over: a receiver may reset the framer.
    QVector<QByteArray> full;
    while (m_pending.size() >= kMaxBlock) {
        full.append(m_pending.left(kMaxBlock));
        m_pending.remove(0, kMaxBlock);
    }
    // Each non-empty feed restarts the wait, so silence counts from the last byte; with nothing
    // pending there is nothing to wait for.
    if (m_pending.isEmpty())
        m_silence.Stop();
    else
        m_silence.Start(kSilenceMs);
    for (const QByteArray& block : full)
        emit blockReady(block);
}

void BlockFramer::Reset()
{
    m_silence.Stop();
    m_pending.clear();
}

void BlockFramer::SilenceElapsed()
{
    if (m_pending.isEmpty())
        return;
    const QByteArray block = std::move(m_pending);
    m_pending.clear();
    emit blockReady(block);
}
