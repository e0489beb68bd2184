#include "reader/BlockFramer.h"

#include "reader/OneShotTimer.h"

#include <QVector>

BlockFramer::BlockFramer(OneShotTimer& silence, BlockHandler onBlock)
    : m_silence(silence), m_onBlock(std::move(onBlock))
{}

void BlockFramer::Feed(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_pending += bytes;
    // Full blocks are cut before any is handed over: the handler may reset the framer.
    QVector<QByteArray> full;
    while (m_pending.size() >= kMaxBlock) {
        full.append(m_pending.left(kMaxBlock));
        m_pending.remove(0, kMaxBlock);
    }
    if (m_pending.isEmpty())
        m_silence.Stop();
    else
        m_silence.Start(kSilenceMs, [this] { SilenceElapsed(); });
    for (const QByteArray& block : full)
        m_onBlock(block);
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
    m_onBlock(block);
}
